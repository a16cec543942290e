// The window program: start-up in its fixed order, the event loop, the exit.
#include "Unit1.h"
#include "app/application_title.h"
#include "app/display_check.h"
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

    if (const std::string problem = roots::app::DisplayProblem(); !problem.empty()) {
        std::fprintf(stderr, "roots: %s\n", problem.c_str());
        return 1;
    }
    // The program takes no command line, so Qt sees none of it either.
    int qtArgc = argc > 0 ? 1 : 0;
    roots::app::RootsApplication application(
        qtArgc, argv, roots::app::ApplicationTitleFromPath(roots::app::ExecutablePath()));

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
    form->setWindowIconText(QApplication::applicationName());
    roots::app::RootsApplication::ShowMainWindow(*form);
    // Closing the main window, by whatever means, ends the loop with 0.
    return application.exec();
}
