#include "app/roots_application.h"

#include "Unit1.h"
#include "app/application_title.h"
#include "app/error_display.h"
#include "numtext/regional_settings.h"
#include "ui/handler_guard.h"

#include <QByteArray>
#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QResource>
#include <QScreen>

namespace {
// The picture, compiled in: reading it needs no image plugin.
#include "app/icons/roots.xpm"
}  // namespace

// The icon resource lives in this static library; the linker keeps it only
// when something refers to it.
static void InitIconResource() { Q_INIT_RESOURCE(roots); }

namespace roots::app {

RootsApplication::RootsApplication(int& argc, char** argv, const QString& title)
    : QApplication(argc, argv) {
    SetApplicationTitle(title);
    setApplicationName(title);
    if (qtTexts_.load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        installTranslator(&qtTexts_);
    }
    InitIconResource();
    // The 32 x 32 picture is the base icon, compiled in; the others, drawn
    // from the same design, serve where the desktop shows the icon at another
    // size. Neither goes through an image reader, which would load every
    // image plugin. The others are stored uncompressed in the pixel format
    // the window system's icon property takes, and used where they lie, so
    // that nothing converts them on the way.
    icon_ = QIcon(QPixmap::fromImage(QImage(roots_icon).convertToFormat(QImage::Format_ARGB32), Qt::NoFormatConversion));
    for (const int size : {16, 24, 48, 64, 128, 256}) {
        const QResource pixels(QStringLiteral(":/roots/icons/%1.argb32").arg(size));
        if (!pixels.isValid() || pixels.compressionAlgorithm() != QResource::NoCompression ||
            pixels.size() != qint64{4} * size * size) {
            continue;
        }
        const QImage image(pixels.data(), size, size, QImage::Format_ARGB32);
        // Images want their pixels word-aligned; a resource need not be.
        const bool aligned = reinterpret_cast<quintptr>(pixels.data()) % alignof(quint32) == 0;
        icon_.addPixmap(QPixmap::fromImage(aligned ? image : image.copy(), Qt::NoFormatConversion));
    }
    // The whole application in the window font from the start, so that no
    // control is first laid out in another face.
    const QScreen* screen = primaryScreen();
    setFont(ui::WindowFont(screen != nullptr ? qRound(screen->logicalDotsPerInchY()) : form::MainWindow().font.dotsPerInch));
    ui::SetErrorDisplay(&ShowErrorBox);
}

void RootsApplication::ShowMainWindow(QWidget& window) {
    // Qt converts the icon and sends it to the window system when it creates
    // a native window and again when it gives the window its icon. Given to
    // the application once the main window exists, before it is shown, the
    // icon goes out once; every later window has it from the start.
    window.winId();
    auto* const application = qobject_cast<RootsApplication*>(QCoreApplication::instance());
    if (application != nullptr && windowIcon().isNull()) setWindowIcon(application->icon_);
    window.show();
    window.activateWindow();
}

bool RootsApplication::event(QEvent* event) {
    // The next calculation reads and shows numbers with the new separator.
    if (event->type() == QEvent::LocaleChange) ReadRegionalSettings();
    return QApplication::event(event);
}

}  // namespace roots::app
