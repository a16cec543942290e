#include "app/roots_application.h"

#include "Unit1.h"
#include "app/application_title.h"
#include "app/error_display.h"
#include "numtext/regional_settings.h"
#include "ui/handler_guard.h"

#include <QByteArray>
#include <QEvent>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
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
    // image plugin.
    QIcon icon{QPixmap(roots_icon)};
    for (const int size : {16, 24, 48, 64, 128, 256}) {
        QFile file(QStringLiteral(":/roots/icons/%1.rgba").arg(size));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QByteArray pixels = file.readAll();
        if (pixels.size() != qsizetype{4} * size * size) continue;
        const QImage image(reinterpret_cast<const uchar*>(pixels.constData()), size, size, QImage::Format_RGBA8888);
        icon.addPixmap(QPixmap::fromImage(image));  // a copy: pixels goes
    }
    setWindowIcon(icon);
    // The whole application in the window font from the start, so that no
    // control is first laid out in another face.
    const QScreen* screen = primaryScreen();
    setFont(ui::WindowFont(screen != nullptr ? qRound(screen->logicalDotsPerInchY()) : form::MainWindow().font.dotsPerInch));
    ui::SetErrorDisplay(&ShowErrorBox);
}

void RootsApplication::ShowMainWindow(QWidget& window) {
    window.show();
    window.activateWindow();
}

bool RootsApplication::event(QEvent* event) {
    // The next calculation reads and shows numbers with the new separator.
    if (event->type() == QEvent::LocaleChange) ReadRegionalSettings();
    return QApplication::event(event);
}

}  // namespace roots::app
