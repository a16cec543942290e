// Unit1 for Windows: the main window TForm1 with its nine controls, built
// from the window's description (form/form.h), and its two handlers. The controls are
// the system's own edit boxes and push buttons; the caption labels are static
// controls and the result area Label4 draws its text with ResultAreaLayout,
// the same layout as the Qt window's.
#pragma once

#include "solver/roots.h"

#include <windows.h>

#include <string>
#include <string_view>

class TForm1 {
public:
    // The window class names, for the window and for Label4.
    static constexpr const wchar_t* kClassName = L"TForm1";
    static constexpr const wchar_t* kResultAreaClassName = L"TLabel";

    static bool RegisterClasses(HINSTANCE instance, HICON icon);

    // Stores itself into Form1 first, and resets it if creation fails.
    // owner: the application window, which then has the taskbar entry.
    static bool Create(HINSTANCE instance, HWND owner);

    HWND Handle() const { return hwnd_; }

    HWND Edit1 = nullptr, Edit2 = nullptr, Edit3 = nullptr;
    HWND Button1 = nullptr, Button2 = nullptr;
    HWND Label1 = nullptr, Label2 = nullptr, Label3 = nullptr, Label4 = nullptr;

    void proc007(HWND sender);
    void Button2Click(HWND sender);

    // Tab and Shift+Tab, Enter on a button, and Enter and Esc doing nothing,
    // before the message is translated. True when the key was handled here.
    bool HandleDialogKey(const MSG& message);

    // Shows the window in the start-up show state; false for minimized,
    // where the application is minimized instead and the window waits hidden.
    void ShowInitially(int showState);

    // The application was restored from the taskbar: show the window again
    // with the focus where it was.
    void RestoreWithApplication();

    ~TForm1();

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    bool CreateControls();
    void ApplyWindowFont();
    // The control of a name of the layout, and the name of a control (of the
    // window itself for anything else).
    HWND ControlNamed(std::string_view name) const;
    std::string_view NameOf(HWND control) const;
    HWND FirstInTabOrder() const;

    HWND hwnd_ = nullptr;
    HFONT font_ = nullptr;
    HWND focusedControl_ = nullptr;  // where the focus goes back when the window is active again
};

extern TForm1* Form1;
extern roots::RootValues Values;
