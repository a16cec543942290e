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
    // The 32 x 32 picture is the base icon; the others, drawn from the same
    // design, serve where the desktop shows the icon at another size.
    QIcon icon(QStringLiteral(":/roots/roots.xpm"));
    for (const int size : {16, 24, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/roots/icons/%1.png").arg(size), QSize(size, size));
    setWindowIcon(icon);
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
