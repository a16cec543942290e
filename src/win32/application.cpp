#include "win32/application.h"

#include "numtext/regional_settings.h"
#include "solver/errors.h"
#include "win32/Unit1.h"
#include "win32/application_title.h"
#include "win32/text.h"

#include <vector>

namespace roots::win32 {
namespace {

constexpr const wchar_t* kApplicationClassName = L"TApplication";

HWND applicationWindow = nullptr;
// Stays 0 if the registration fails. 0 is also WM_NULL, which Terminate posts, so the window
// procedure tests for 0 before it compares.
UINT taskbarCreated = 0;
bool terminated = false;

// The settings-change refresh: for every settings change, whatever it names,
// and for a new taskbar, the decimal separator is read again.
void RefreshRegionalSettings() {
    SetThreadLocale(LOCALE_USER_DEFAULT);
    ReadRegionalSettings();
}

LRESULT HandleApplicationMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SYSCOMMAND:
            // The system uses the low four bits itself, so they are masked off: 0xF122 still
            // matches SC_RESTORE, 0xF120.
            switch (wParam & 0xFFF0) {
                case SC_RESTORE: {
                    // The default handling has to restore this window first; only then is the main
                    // window shown again.
                    const LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
                    if (Form1 != nullptr) Form1->RestoreWithApplication();
                    return result;
                }
                case SC_MINIMIZE:
                    MinimizeApplication();
                    return 0;
                default:
                    break;
            }
            break;
        // A disabled main window, as while an error box is up, is passed over, so the activation
        // is not taken from the box. Returning 0 skips the default handling, which would put the
        // keyboard focus on this window.
        case WM_ACTIVATE:
            // Activated from its taskbar entry: the main window is what the
            // user works in.
            if (LOWORD(wParam) != WA_INACTIVE && Form1 != nullptr && IsWindowVisible(Form1->Handle()) &&
                IsWindowEnabled(Form1->Handle())) {
                SetActiveWindow(Form1->Handle());
                return 0;
            }
            break;
        case WM_CLOSE:
            // Close on the taskbar entry closes the main window.
            if (Form1 != nullptr) PostMessageW(Form1->Handle(), WM_CLOSE, 0, 0);
            // The default handling would destroy this window, and with it the main window it owns.
            return 0;
        case WM_ENDSESSION:
            // FALSE means that the end of the session was called off, so the program runs on.
            if (wParam != FALSE) Terminate();
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK ApplicationWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return Guarded([&] {
        // Examined before any other handling.
        if (message == WM_SETTINGCHANGE || (taskbarCreated != 0 && message == taskbarCreated)) {
            RefreshRegionalSettings();
        }
        return HandleApplicationMessage(hwnd, message, wParam, lParam);
    });
}

// The windows vector lists just those that DisableWindow disabled itself, so ShowError enables no
// others afterwards. The keep window is the box's owner, which MessageBoxW disables and enables on
// its own.
struct DisabledWindows {
    HWND keep;
    std::vector<HWND> windows;
};

// EnumThreadWindows calls this for each top-level window of the thread and goes on while it
// returns TRUE. A window already disabled is not recorded, so a second error box does not enable
// what the first one disabled.
BOOL CALLBACK DisableWindow(HWND window, LPARAM data) {
    auto* disabled = reinterpret_cast<DisabledWindows*>(data);
    if (window != disabled->keep && IsWindowVisible(window) && IsWindowEnabled(window)) {
        EnableWindow(window, FALSE);
        disabled->windows.push_back(window);
    }
    return TRUE;
}

// The box is centred on its owner's monitor: move the (empty) application
// window onto the window that was active.
void PlaceOwnerOn(HWND active) {
    RECT bounds;
    if (active == nullptr || !GetWindowRect(active, &bounds)) return;
    // The window has no size, so its position is the centre itself: bounds from 100 to 500 across
    // and 200 to 400 down put it at 300, 300.
    SetWindowPos(applicationWindow, nullptr, (bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

bool CreateApplication(HINSTANCE instance, HICON icon) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = ApplicationWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon;
    windowClass.hIconSm = icon;
    windowClass.lpszClassName = kApplicationClassName;
    if (RegisterClassExW(&windowClass) == 0) return false;
    const std::wstring title = ApplicationTitle();
    // Zero size: it is seen only as the taskbar entry.
    applicationWindow = CreateWindowExW(0, kApplicationClassName, title.c_str(),
                                        WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                                        GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0,
                                        nullptr, nullptr, instance, nullptr);
    // The shell broadcasts this message when it creates the taskbar. Its number is known only at
    // run time, so it cannot be a case label.
    taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    return applicationWindow != nullptr;
}

HWND ApplicationWindow() { return applicationWindow; }

void MinimizeApplication() {
    if (Form1 != nullptr) ShowWindow(Form1->Handle(), SW_HIDE);
    ShowWindow(applicationWindow, SW_SHOWMINNOACTIVE);
}

void ShowError(std::string_view message) {
    if (const HWND capture = GetCapture()) SendMessageW(capture, WM_CANCELMODE, 0, 0);
    // The quoted text isolated, so that direction controls in it reorder
    // only it. The standard box copies the text it shows on Ctrl+C, so the
    // copy holds the two marks too: invisible, and safer than a message
    // whose rest a coefficient can reorder.
    const std::wstring text = Widen(WithQuoteIsolated(ErrorDisplayText(message)));
    wchar_t title[256] = {};
    GetWindowTextW(applicationWindow, title, 256);

    const HWND active = GetActiveWindow();
    DisabledWindows disabled{applicationWindow, {}};
    EnumThreadWindows(GetCurrentThreadId(), DisableWindow, reinterpret_cast<LPARAM>(&disabled));
    PlaceOwnerOn(active);
    MessageBoxW(applicationWindow, text.c_str(), title, MB_OK | MB_ICONERROR);
    for (const HWND window : disabled.windows) {
        if (IsWindow(window)) EnableWindow(window, TRUE);
    }
    if (active != nullptr && IsWindow(active)) SetActiveWindow(active);
}

void Terminate() {
    terminated = true;
    PostMessageW(applicationWindow, WM_NULL, 0, 0);  // wakes the loop if it waits
}

void Run() {
    // The show state the starting program asks for; 10, the default, when it names none.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    const int showState = (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? startup.wShowWindow : SW_SHOWDEFAULT;
    if (showState != SW_SHOWMINNOACTIVE) ShowWindow(applicationWindow, SW_SHOWNOACTIVATE);
    Form1->ShowInitially(showState);

    MSG message;
    while (!terminated) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0 || got == -1) break;  // the quit message
        // The guard is around one message, so an error ends that message's handling and the loop
        // goes on. A key that HandleDialogKey took is neither translated nor dispatched.
        Guarded([&]() -> LRESULT {
            if (Form1 != nullptr && Form1->HandleDialogKey(message)) return 0;
            TranslateMessage(&message);
            DispatchMessageW(&message);
            return 0;
        });
    }
}

}  // namespace roots::win32
