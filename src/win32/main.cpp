// roots.exe: the window program on Windows. Start-up in the program's order:
// the arithmetic mode, the decimal separator, the application window with its
// title and icon, then the main window and the event loop. Exit code 0 on
// every ordinary exit, 1 if the main window cannot be created.
#include "numtext/regional_settings.h"
#include "solver/arithmetic_mode.h"
#include "win32/Unit1.h"
#include "win32/application.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int /*show*/) {
    roots::FloatingPointSetup();
    roots::ReadRegionalSettings();
    // Real pixels, so the window font follows the display's dots per inch.
    SetProcessDPIAware();

    HICON icon = LoadIconW(instance, L"MAINICON");
    if (icon == nullptr) icon = LoadIconW(nullptr, IDI_APPLICATION);
    if (!roots::win32::CreateApplication(instance, icon) || !TForm1::RegisterClasses(instance, icon) ||
        !TForm1::Create(instance, roots::win32::ApplicationWindow())) {
        MessageBoxW(nullptr, L"The main window could not be created.", nullptr, MB_OK | MB_ICONERROR);
        return 1;
    }
    roots::win32::Run();

    DestroyWindow(Form1->Handle());
    delete Form1;
    Form1 = nullptr;
    DestroyWindow(roots::win32::ApplicationWindow());
    return 0;
}
