#include "app/window_icon.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QResource>
#include <QWidget>

#include <cstdlib>
#include <cstring>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

// The icon resource lives in this static library; the linker keeps it only
// when something refers to it.
static void InitIconResource() { Q_INIT_RESOURCE(roots); }

namespace roots::app {
namespace {

QByteArrayView PropertyData() {
    static const QByteArrayView data = [] {
        InitIconResource();
        // Uncompressed in the resource, so used where it lies: compiled-in
        // data outlives the QResource object.
        const QResource resource(QStringLiteral(":/roots/icons/net_wm_icon"));
        if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression) return QByteArrayView();
        return QByteArrayView(resource.data(), static_cast<qsizetype>(resource.size()));
    }();
    return data;
}

// Calls f(width, height, pixels) for each whole picture of the data, in
// order, while it returns true; returns the length of the pictures taken.
template <typename F>
qsizetype ForEachPicture(QByteArrayView data, F f) {
    qsizetype at = 0;
    while (data.size() - at >= 8) {
        quint32 width = 0;
        quint32 height = 0;
        std::memcpy(&width, data.data() + at, sizeof width);
        std::memcpy(&height, data.data() + at + 4, sizeof height);
        const quint64 pixels = quint64{width} * height;
        if (width == 0 || height == 0 || pixels > quint64(data.size() - at - 8) / 4) break;
        if (!f(width, height, data.data() + at + 8)) break;
        at += 8 + static_cast<qsizetype>(pixels * 4);
    }
    return at;
}

#if QT_CONFIG(xcb)
struct X11Icon {
    xcb_connection_t* connection = nullptr;
    xcb_intern_atom_cookie_t cookie{};
    xcb_atom_t atom = XCB_ATOM_NONE;
    bool asked = false;
};
X11Icon x11;

xcb_connection_t* X11Connection() {
    const auto* native = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return native != nullptr ? native->connection() : nullptr;
}

xcb_atom_t IconAtom() {
    if (x11.asked) {
        x11.asked = false;
        if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(x11.connection, x11.cookie, nullptr)) {
            x11.atom = reply->atom;
            std::free(reply);
        }
    }
    return x11.atom;
}
#endif

}  // namespace

QByteArrayView IconPropertyPrefix(QByteArrayView data, quint64 maxWords) {
    quint64 words = 0;
    const qsizetype length = ForEachPicture(data, [&](quint32 width, quint32 height, const char*) {
        const quint64 more = 2 + quint64{width} * height;
        if (more > maxWords - words) return false;
        words += more;
        return true;
    });
    return data.first(length);
}

QIcon IconFromPropertyData(QByteArrayView data) {
    QIcon icon;
    ForEachPicture(data, [&](quint32 width, quint32 height, const char* pixels) {
        const QImage image(reinterpret_cast<const uchar*>(pixels), static_cast<int>(width), static_cast<int>(height),
                           QImage::Format_ARGB32);
        // Images want their pixels word-aligned; a resource need not be.
        const bool aligned = reinterpret_cast<quintptr>(pixels) % alignof(quint32) == 0;
        icon.addPixmap(QPixmap::fromImage(aligned ? image : image.copy(), Qt::NoFormatConversion));
        return true;
    });
    return icon;
}

void PrepareWindowIcon() {
#if QT_CONFIG(xcb)
    x11.connection = X11Connection();
    if (x11.connection == nullptr || x11.asked || x11.atom != XCB_ATOM_NONE) return;
    static constexpr char kName[] = "_NET_WM_ICON";
    x11.cookie = xcb_intern_atom(x11.connection, 0, sizeof kName - 1, kName);
    x11.asked = true;
#endif
}

void GiveWindowIcon(QWidget& window) {
    const QByteArrayView data = PropertyData();
#if QT_CONFIG(xcb)
    if (x11.connection == nullptr) PrepareWindowIcon();
    if (x11.connection != nullptr) {
        const WId id = window.internalWinId();
        if (id == 0) return;
        const xcb_atom_t atom = IconAtom();
        // A request longer than the server takes would end the connection:
        // the largest pictures are left out instead. Six words are the
        // request's own.
        const quint64 longest = xcb_get_maximum_request_length(x11.connection);
        const QByteArrayView property = IconPropertyPrefix(data, longest > 6 ? longest - 6 : 0);
        if (atom != XCB_ATOM_NONE && !property.isEmpty()) {
            xcb_change_property(x11.connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(id), atom,
                                XCB_ATOM_CARDINAL, 32, static_cast<quint32>(property.size() / 4), property.data());
        }
        return;
    }
#else
    Q_UNUSED(window);
#endif
    // Given to the application once, the icon goes to every later window.
    if (QApplication::windowIcon().isNull()) QApplication::setWindowIcon(IconFromPropertyData(data));
}

}  // namespace roots::app
