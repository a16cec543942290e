#include "app/roots_application.h"

#include "Unit1.h"
#include "app/application_title.h"
#include "app/error_display.h"
#include "app/window_icon.h"
#include "numtext/regional_settings.h"
#include "ui/handler_guard.h"

#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>

namespace roots::app {

RootsApplication::RootsApplication(int& argc, char** argv, const QString& title)
    : QApplication(argc, argv) {
    SetApplicationTitle(title);
    setApplicationName(title);
    if (qtTexts_.load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        installTranslator(&qtTexts_);
    }
    PrepareWindowIcon();
    // The whole application in the window font from the start, so that no
    // control is first laid out in another face.
    const QScreen* screen = primaryScreen();
    setFont(ui::WindowFont(screen != nullptr ? qRound(screen->logicalDotsPerInchY()) : form::MainWindow().font.dotsPerInch));
    ui::SetErrorDisplay(&ShowErrorBox);
}

void RootsApplication::ShowMainWindow(QWidget& window) {
    // The native window, created now so that the icon goes with it.
    window.winId();
    GiveWindowIcon(window);
    window.show();
    window.activateWindow();
}

bool RootsApplication::event(QEvent* event) {
    // The next calculation reads and shows numbers with the new separator.
    if (event->type() == QEvent::LocaleChange) ReadRegionalSettings();
    return QApplication::event(event);
}

}  // namespace roots::app
