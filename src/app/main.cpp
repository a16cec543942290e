// The window program: start-up in its fixed order, the event loop, the exit.
#include "Unit1.h"
#include "app/application_title.h"
#include "app/platform_messages.h"
#include "app/roots_application.h"
#include "app/session_end.h"
#include "numtext/regional_settings.h"
#include "solver/arithmetic_mode.h"

#include <cstdio>
#include <exception>
#include <memory>

int main(int argc, char* argv[]) {
    roots::FloatingPointSetup();
    roots::ReadRegionalSettings();

    // Wherever Qt can open a platform, X11 or Wayland; without one the
    // program says so in one line and exits with 1.
    roots::app::ChoosePlatforms();
    roots::app::InstallPlatformMessageHandler();

    const QString title = roots::app::ApplicationTitleFromPath(roots::app::ExecutablePath());
    // The program takes no command line, so Qt sees none of it either. Qt
    // names an untitled window after argv[0]; an empty title stays empty.
    char emptyName[] = "";
    char* qtArgv[] = {title.isEmpty() || argc == 0 ? emptyName : argv[0], nullptr};
    int qtArgc = 1;
    roots::app::RootsApplication application(qtArgc, qtArgv, title);
    roots::app::PlatformConnected();

    // Wayland compositors and docks find the menu entry, and with it the
    // name and the icon, by this id; on X11 the entry names WM_CLASS.
    QGuiApplication::setDesktopFileName(QStringLiteral(ROOTS_APP_ID));
    roots::app::QuitOnSessionEnd(application);

    std::unique_ptr<TForm1> form;
    try {
        form = std::make_unique<TForm1>();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "roots: cannot create the main window: %s\n", error.what());
        return 1;
    }
    // Linux has one entry per window, named by its caption; taskbars that
    // use the icon name show the application title, as a taskbar entry should.
    form->setWindowIconText(roots::app::ApplicationTitle());
    roots::app::RootsApplication::ShowMainWindow(*form);
    // Closing the main window, by whatever means, ends the loop with 0.
    return application.exec();
}
