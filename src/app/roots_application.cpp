#include "app/roots_application.h"

#include "app/error_display.h"
#include "numtext/regional_settings.h"
#include "ui/handler_guard.h"

#include <QEvent>
#include <QIcon>

// The icon resource lives in this static library; the linker keeps it only
// when something refers to it.
static void InitIconResource() { Q_INIT_RESOURCE(roots); }

namespace roots::app {

RootsApplication::RootsApplication(int& argc, char** argv, const QString& title)
    : QApplication(argc, argv) {
    setApplicationName(title);
    InitIconResource();
    setWindowIcon(QIcon(QStringLiteral(":/roots/roots.xpm")));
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
