// A hook procedure, loaded into roots.exe by the window driver, that makes the
// creation of the main window fail: the CBT hook refuses every window of the
// class TForm1. What the program then does (its last-resort report, exit
// code 1) is otherwise unreachable, since the layout is built in.
#include <windows.h>

#include <cwchar>

extern "C" __declspec(dllexport) LRESULT CALLBACK VetoMainWindow(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        wchar_t name[64] = {};
        GetClassNameW(reinterpret_cast<HWND>(wParam), name, 64);
        if (std::wcscmp(name, L"TForm1") == 0) return 1;  // creation fails
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
