// Drives roots.exe under Wine (or Windows) the way a user and the system do:
// it starts the program, finds its windows by class, sets the boxes' texts,
// clicks with BM_CLICK, types with SendInput, reads texts back with
// GetWindowTextW and finds the error box by its class.
//
//   window_driver ROOTS_EXE CASES_FILE [GROUP [LAYOUT_CASES_FILE]]
//
// GROUP runs one group of checks ("initial", "calculations", "keys",
// "separator", "show", "closing", "failing", "titles", "layout"; and
// "layoutcases", the result area's shared layout cases in LAYOUT_CASES_FILE);
// without it, all but "layoutcases" run.
// The folder of ROOTS_EXE also holds ROOTS.EXE and calc.old.exe (copies, for
// the titles) and veto_form.dll.
// CASES_FILE holds the expected outcomes, made by the native roots-cli from
// the same texts: one case per line, UTF-8, fields separated by tabs:
//   entry  a  b  c  "result" or "error"  result text (lines joined by \r) or error box text
// where entry is the user's decimal separator setting for the case.
// Exit status 0 when every check passed.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Counts failed checks over the whole run. Nothing stops at a failure, so one broken rule can add
// several. wmain compares the count before and after a group to print its ok or FAILED, and a
// total other than zero gives exit status 1.
int failures = 0;
// Printed in front of each failure. wmain sets it to the group's name and many groups narrow it to
// a case, so it has to be set before the checks it should name.
std::wstring currentTest;

// The first call, with no output buffer, only measures; the second fills a string of exactly that
// length. The size is passed explicitly, so no terminating zero is counted. Empty input returns
// early, because the API treats a length of zero as an error.
std::wstring Widen(const std::string& utf8) {
    if (utf8.empty()) return {};
    std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), static_cast<int>(wide.size()));
    return wide;
}

// The way back from Widen, measured and filled in the same two calls. Reports go through it
// because printf writes bytes here, and the texts hold Cyrillic.
std::string Narrow(const std::wstring& wide) {
    if (wide.empty()) return {};
    std::string narrow(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), narrow.data(), static_cast<int>(narrow.size()), nullptr, nullptr);
    return narrow;
}

// Control characters shown, for the report.
std::string Shown(const std::wstring& text) {
    std::string out;
    for (const wchar_t c : text) {
        // A result's lines are joined by \r; printed raw, it would send the cursor back and the
        // report would overwrite itself.
        if (c == L'\r') out += "\\r";
        else if (c == L'\n') out += "\\n";
        else out += Narrow(std::wstring(1, c));
    }
    return out;
}

// Records the failure and returns, so the caller goes on with its next check. The flush keeps the
// line in the log even if the driver is killed while it waits later on.
void Fail(const std::string& what) {
    ++failures;
    std::printf("FAILED %s: %s\n", Narrow(currentTest).c_str(), what.c_str());
    std::fflush(stdout);
}

// The description is built by the caller whether or not the check passes, so it must be computable
// in both cases.
void Check(bool condition, const std::string& what) {
    if (!condition) Fail(what);
}

// Compares exactly, with case, spaces and line separators. Both texts appear in the report with
// their control characters made visible.
void CheckText(const std::wstring& actual, const std::wstring& expected, const std::string& what) {
    if (actual != expected) Fail(what + ": \"" + Shown(actual) + "\", expected \"" + Shown(expected) + "\"");
}

// What the error box shows for a message: a conversion error's quoted text
// between U+2068 FIRST STRONG ISOLATE and U+2069 POP DIRECTIONAL ISOLATE.
std::wstring ShownInTheBox(const std::wstring& message) {
    const std::wstring tail = L"' is not a valid floating point value.";
    if (message.size() <= tail.size() || message[0] != L'\'' || !message.ends_with(tail)) return message;
    return L"'\u2068" + message.substr(1, message.size() - 1 - tail.size()) + L"\u2069" + tail;
}

// The buffer starts zeroed, so a null window or one that does not answer within five seconds reads
// as empty text. At most 4095 characters come back, since the size passed includes the terminating
// zero.
std::wstring Text(HWND window) {
    wchar_t buffer[4096] = {};
    // WM_GETTEXT works across processes for any window, GetWindowTextW not
    // for controls of another process.
    SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 5000, nullptr);
    return buffer;
}

// Polls until condition holds or about five seconds have passed.
bool WaitFor(const std::function<bool()>& condition) {
    // 500 rounds of 10 ms make the five seconds; time spent inside the condition comes on top.
    // Callers also store handles from within the condition, so after the wait these hold what its
    // last evaluation found.
    for (int i = 0; i < 500; ++i) {
        if (condition()) return true;
        Sleep(10);
    }
    // One more look after the last sleep, so that a change during it still counts.
    return condition();
}

// One running copy of the program with its window handles. It owns the process and thread handles,
// so pass it by reference: a copy would close them a second time. The window handles belong to the
// program and need no release.
struct Program {
    PROCESS_INFORMATION process{};
    HWND application = nullptr;  // TApplication
    HWND form = nullptr;         // TForm1
    HWND Edit1 = nullptr, Edit2 = nullptr, Edit3 = nullptr, Button1 = nullptr, Button2 = nullptr;
    HWND Label1 = nullptr, Label2 = nullptr, Label3 = nullptr, Label4 = nullptr;

    ~Program() {
        if (process.hProcess != nullptr) {
            // A group that leaves early, or a program that does not end, must not leave a process
            // behind for the next start. A wait of zero only asks whether it is still running. The
            // process handle is null when the start failed, and then nothing is closed.
            if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process.hProcess, 99);
            CloseHandle(process.hProcess);
            CloseHandle(process.hThread);
        }
    }
};

// Declared ahead because Start needs it before its definition.
void Settle(const Program& program);

// Carries the search into the enumeration callback and the answer back out; found stays null when
// nothing matches.
struct FindData {
    DWORD processId;
    const wchar_t* className;
    HWND found;
};

BOOL CALLBACK FindWindowOfProcess(HWND window, LPARAM data) {
    auto* find = reinterpret_cast<FindData*>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    // Both must match, because other programs can have windows of the same class, message boxes
    // above all. Returning FALSE ends the enumeration at the first match.
    if (pid == find->processId && std::wstring(name) == find->className) {
        find->found = window;
        return FALSE;
    }
    return TRUE;
}

// Hidden windows are found too, so a caller that needs a visible one asks IsWindowVisible itself.
// The result of EnumWindows is not used, since it is also FALSE when the callback stops at a
// match.
HWND TopLevelWindow(DWORD processId, const wchar_t* className) {
    FindData find{processId, className, nullptr};
    EnumWindows(FindWindowOfProcess, reinterpret_cast<LPARAM>(&find));
    return find.found;
}

// Starts the program with a show state (-1: none named) and waits until its
// main window is there and, unless minimized, visible.
bool Start(Program& program, const std::wstring& exe, int showState = -1) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Without the flag the system ignores wShowWindow, so with -1 the program sees a start that
    // names no show state.
    if (showState >= 0) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = static_cast<WORD>(showState);
    }
    // CreateProcessW may write into the command line, so it needs a string of its own. The quotes
    // keep a path with spaces together as the first argument.
    std::wstring commandLine = L"\"" + exe + L"\"";
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &program.process)) {
        Fail("cannot start " + Narrow(exe));
        return false;
    }
    // Returns once the program first waits for input, which need not mean that both windows are
    // there; hence the polling below.
    WaitForInputIdle(program.process.hProcess, 10000);
    const DWORD pid = program.process.dwProcessId;
    // Both windows are looked up anew in each round, until both exist. Started with
    // SW_SHOWMINNOACTIVE the form stays hidden, so there its existence is enough.
    const bool shown = WaitFor([&] {
        program.form = TopLevelWindow(pid, L"TForm1");
        program.application = TopLevelWindow(pid, L"TApplication");
        return program.form != nullptr && program.application != nullptr &&
               (showState == SW_SHOWMINNOACTIVE || IsWindowVisible(program.form));
    });
    if (!shown) {
        Fail("the main window did not appear");
        return false;
    }
    // Lets the program finish the work of its start before the controls are looked up and the
    // caller begins its checks.
    Settle(program);
    HWND* controls[] = {&program.Label1, &program.Label2, &program.Label3, &program.Label4, &program.Edit1,
                        &program.Edit2,  &program.Edit3,  &program.Button1, &program.Button2};
    // The control identifiers run from 1 to 9 in the order of the array: Label1 is 1, Edit1 is 5,
    // Button2 is 9. Changing the array's order would mix up the handles. A control that does not
    // exist leaves its handle null.
    for (int id = 1; id <= 9; ++id) *controls[id - 1] = GetDlgItem(program.form, id);
    return true;
}

// Waits up to ten seconds for the end. 0xFFFFFFFF stands for a program still running, so it fails
// a comparison with 0. The code can be read after the end because Program keeps the process handle
// open.
DWORD ExitCode(Program& program) {
    if (WaitForSingleObject(program.process.hProcess, 10000) != WAIT_OBJECT_0) return 0xFFFFFFFF;
    DWORD code = 0;
    GetExitCodeProcess(program.process.hProcess, &code);
    return code;
}

// The message box of the program, by its class.
HWND ErrorBox(const Program& program) { return TopLevelWindow(program.process.dwProcessId, L"#32770"); }

// GetFocus would only answer for the driver's own thread, so the program's main thread is asked
// through GetGUIThreadInfo. Null means that no window of that thread has the focus, or that the
// query failed.
HWND FocusOf(const Program& program) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(program.process.dwThreadId, &info) ? info.hwndFocus : nullptr;
}

// Sent, not posted: each call returns once the box has taken its text, so a click posted
// afterwards finds all three in place. The system carries the text of WM_SETTEXT across the
// process border.
void SetTexts(const Program& program, const std::wstring& a, const std::wstring& b, const std::wstring& c) {
    SendMessageW(program.Edit1, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(a.c_str()));
    SendMessageW(program.Edit2, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(b.c_str()));
    SendMessageW(program.Edit3, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.c_str()));
}

// Posted, so that an error box opening in the click does not block us.
void Click(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

// Waits for the program to have handled everything sent so far.
void Settle(const Program& program) {
    DWORD_PTR ignored = 0;
    // WM_NULL changes nothing; its return shows that the program's thread is taking messages
    // again. The limit of five seconds keeps a program that hangs from holding up the driver.
    SendMessageTimeoutW(program.form, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored);
}

// Everything is read while the box is open, since dismissing it destroys the texts and enables the
// form again. If no box came, shown is false and the rest keeps its defaults.
struct BoxSeen {
    bool shown = false;
    std::wstring title, text;
    bool formDisabled = false;
};

// Whether the system's text layout draws the rest of a conversion error's
// text, from the closing quote on, left to right and after the quoted text:
// the order GetCharacterPlacementW gives the box's text.
bool TailDrawnLeftToRight(const std::wstring& text) {
    const std::size_t tail = text.rfind(L"' is not");
    if (tail == std::wstring::npos) return false;
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    std::vector<UINT> order(text.size());
    GCP_RESULTSW results{};
    results.lStructSize = sizeof results;
    results.lpOrder = order.data();
    results.nGlyphs = static_cast<UINT>(text.size());
    const DWORD placed = GetCharacterPlacementW(dc, text.c_str(), static_cast<int>(text.size()), 0, &results, GCP_REORDER);
    DeleteDC(dc);
    if (placed == 0) return false;
    for (std::size_t i = tail; i + 1 < text.size(); ++i) {
        if (order[i] >= order[i + 1]) return false;
    }
    for (std::size_t i = 0; i < tail; ++i) {
        if (order[i] >= order[tail]) return false;
    }
    return true;
}

// Clicks and waits for an error box; reads it and dismisses it with OK.
BoxSeen ClickExpectingBox(const Program& program, HWND button) {
    Click(button);
    BoxSeen seen;
    HWND box = nullptr;
    // The box exists shortly before it is shown, so both are awaited.
    seen.shown = WaitFor([&] { return (box = ErrorBox(program)) != nullptr && IsWindowVisible(box); });
    if (!seen.shown) return seen;
    seen.title = Text(box);
    seen.text = Text(GetDlgItem(box, 0xFFFF));  // the message box's text control
    seen.formDisabled = !IsWindowEnabled(program.form);
    PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    // The old box must be gone before the next search, or ErrorBox would find it again. Settle
    // then lets the program return from the box, so callers can check the form's state and the
    // focus.
    WaitFor([&] { return !IsWindow(box); });
    Settle(program);
    return seen;
}

// A key pressed and released on the X display, where Wine's windows live,
// by xdotool, which Wine runs as a Unix program: it reaches the program as
// a user's key does, modifiers included.   Key(L"shift+Tab")
void Key(const std::wstring& keys) {
    // With /wait, start.exe lasts as long as xdotool, so waiting for this process means waiting
    // until the key has been sent. Successive calls therefore keep their order.
    std::wstring commandLine = L"start.exe /wait /unix /usr/bin/xdotool key --clearmodifiers " + keys;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        Fail("cannot run xdotool");
        return;
    }
    // The key has been sent by now, but the program may not have handled it yet; callers wait for
    // its effect.
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
}

// Keys from the X server go to the active window, so this comes before the first Key. The wait
// reports nothing if it runs out; the key checks that follow would then fail.
void MakeForeground(const Program& program) {
    SetForegroundWindow(program.form);
    WaitFor([&] { return GetForegroundWindow() == program.form; });
    Settle(program);
}

// ---- the cases file ----

struct Case {
    // In the order of the fields in the file. Any kind other than "result" is handled as an error
    // box whose text is expected.
    std::wstring separator, a, b, c, kind, expected;
};

// Keeps empty fields, so a case may leave a box empty: "1", tab, tab, "3" gives three fields. A
// line without a tab gives one field, the line itself.
std::vector<std::wstring> SplitTabs(const std::wstring& line) {
    std::vector<std::wstring> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find(L'\t', start);
        fields.push_back(line.substr(start, tab == std::wstring::npos ? std::wstring::npos : tab - start));
        if (tab == std::wstring::npos) return fields;
        start = tab + 1;
    }
}

// The whole file; empty if it cannot be read.
std::string ReadFile(const std::wstring& path) {
    std::string content;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (file == nullptr) return content;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) content.append(buffer, n);
    std::fclose(file);
    return content;
}

std::vector<Case> ReadCases(const std::wstring& path) {
    std::vector<Case> cases;
    const std::string content = ReadFile(path);
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        const std::vector<std::wstring> fields = SplitTabs(Widen(content.substr(start, end - start)));
        if (fields.size() == 6) cases.push_back({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]});
        start = end + 1;
    }
    return cases;
}

// ---- the separator in the user's regional settings ----

void SetUserDecimalSeparator(const wchar_t* separator) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\International", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                    nullptr);
    // The size is in bytes and includes the terminating zero: "." takes two characters of two
    // bytes, so 4.
    RegSetValueExW(key, L"sDecimal", 0, REG_SZ, reinterpret_cast<const BYTE*>(separator),
                   static_cast<DWORD>((wcslen(separator) + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

void BroadcastSettingChange(const wchar_t* area) {
    DWORD_PTR ignored = 0;
    // Returns after the top-level windows have handled the message or their time has run out, so
    // the calculation that follows comes after the announcement. Hung windows are skipped.
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(area), SMTO_ABORTIFHUNG, 5000,
                        &ignored);
}

// ---- the checks ----

int MulDivRounded(int value, int numerator, int denominator) {
    // Rounds halves up for values that are not negative: 20 * 108 / 96 is 22.5, computed as (2160
    // + 48) / 96 = 23. The wider type keeps the product from overflowing.
    return static_cast<int>((static_cast<long long>(value) * numerator + denominator / 2) / denominator);
}

// The window font as the program makes it for the display of screen.
HFONT WindowFont(HDC screen) {
    const int pixels = MulDivRounded(20, GetDeviceCaps(screen, LOGPIXELSY), 96);
    return CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif");
}

// The height of "0" in the window font, as the program measures it.
int DigitHeight() {
    const HDC screen = GetDC(nullptr);
    const HFONT font = WindowFont(screen);
    const HGDIOBJ old = SelectObject(screen, font);
    SIZE size{};
    GetTextExtentPoint32W(screen, L"0", 1, &size);
    SelectObject(screen, old);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    return static_cast<int>(size.cy);
}

// The window and its nine controls where the layout puts them, scaled with
// the font's measured height against the designed 24 (the outer size too,
// its position not), and every control whole inside the client area.
void CheckLayout(const Program& program) {
    const int measured = DigitHeight();
    const auto scale = [measured](int value) { return MulDivRounded(value, measured, 24); };
    RECT bounds{};
    GetWindowRect(program.form, &bounds);
    Check(bounds.left == 297 && bounds.top == 143 && bounds.right - bounds.left == scale(502) &&
              bounds.bottom - bounds.top == scale(379),
          "outer bounds " + std::to_string(bounds.left) + "," + std::to_string(bounds.top) + " " +
              std::to_string(bounds.right - bounds.left) + "x" + std::to_string(bounds.bottom - bounds.top) +
              " with the digit " + std::to_string(measured) + " high");
    RECT client{};
    GetClientRect(program.form, &client);
    const LONG style = GetWindowLongW(program.form, GWL_STYLE);
    Check((style & WS_THICKFRAME) && (style & WS_SYSMENU) && (style & WS_MINIMIZEBOX) && (style & WS_MAXIMIZEBOX),
          "resizable frame with system menu, minimize and maximize boxes");
    // The taskbar entry is the application window's: visible, unowned, titled
    // with the application title; the main window is owned by it.
    Check(GetWindow(program.form, GW_OWNER) == program.application, "owned by the application window");
    Check(IsWindowVisible(program.application) && GetWindow(program.application, GW_OWNER) == nullptr,
          "the application window has the taskbar entry");
    CheckText(Text(program.application), L"roots", "application title");

    struct Expected {
        HWND window;
        const wchar_t* className;
        const wchar_t* text;
        int left, top, width, height;  // at 96 dots per inch; -1: sized to the text
    };
    const Expected controls[] = {
        {program.Label1, L"Static", L"a=", 88, 48, -1, -1},
        {program.Label2, L"Static", L"b=", 88, 88, -1, -1},
        {program.Label3, L"Static", L"c=", 88, 128, -1, -1},
        {program.Label4, L"TLabel", L"", 48, 192, 249, 137},
        {program.Edit1, L"Edit", L"1", 128, 48, 129, 32},
        {program.Edit2, L"Edit", L"10", 128, 88, 129, 32},
        {program.Edit3, L"Edit", L"3", 128, 128, 129, 32},
        {program.Button1, L"Button", L"Рассчитать", 312, 176, 113, 25},
        {program.Button2, L"Button", L"Завершить", 312, 216, 113, 25},
    };
    for (const Expected& control : controls) {
        const std::string name = Narrow(control.text);
        if (control.window == nullptr) {
            Fail("missing control " + name);
            continue;
        }
        wchar_t className[64] = {};
        GetClassNameW(control.window, className, 64);
        Check(_wcsicmp(className, control.className) == 0, "class of " + name + ": " + Narrow(className));
        CheckText(Text(control.window), control.text, "text");
        RECT rect{};
        GetWindowRect(control.window, &rect);
        MapWindowPoints(nullptr, program.form, reinterpret_cast<POINT*>(&rect), 2);
        Check(rect.left == scale(control.left) && rect.top == scale(control.top), "position of " + name);
        if (control.width >= 0) {
            Check(rect.right == scale(control.left + control.width) && rect.bottom == scale(control.top + control.height),
                  "size of " + name + ": " + std::to_string(rect.right - rect.left) + "x" + std::to_string(rect.bottom - rect.top));
        }
        Check(rect.left >= 0 && rect.top >= 0 && rect.right <= client.right && rect.bottom <= client.bottom,
              name + " whole inside the client area " + std::to_string(client.right) + "x" +
                  std::to_string(client.bottom) + ": right " + std::to_string(rect.right) + ", bottom " +
                  std::to_string(rect.bottom));
    }
}

void InitialState(const std::wstring& exe) {
    Program program;
    if (!Start(program, exe)) return;
    CheckText(Text(program.form), L"Расчет корней квадратного уравнения", "caption");
    CheckLayout(program);
    Check((GetWindowLongW(program.Edit1, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0, "sunken box");
    for (const HWND box : {program.Edit1, program.Edit2, program.Edit3}) {
        Check(static_cast<unsigned long long>(SendMessageW(box, EM_GETLIMITTEXT, 0, 0)) >= 0x7FFFFFFEULL,
              "no length limit");
    }
    Check((GetWindowLongW(program.Button1, GWL_STYLE) & 0x0F) == BS_PUSHBUTTON &&
              (GetWindowLongW(program.Button2, GWL_STYLE) & 0x0F) == BS_PUSHBUTTON,
          "neither button is the default one");
    Check(FocusOf(program) == program.Edit1, "focus in Edit1");
    const auto selection = static_cast<DWORD>(SendMessageW(program.Edit1, EM_GETSEL, 0, 0));
    Check(LOWORD(selection) == 0 && HIWORD(selection) == 1, "Edit1's text selected");
    SendMessageW(program.Button2, BM_CLICK, 0, 0);
    Check(ExitCode(program) == 0, "exit code");
}

void Calculations(const std::wstring& exe, const std::vector<Case>& cases) {
    Program program;
    if (!Start(program, exe)) return;
    std::wstring shown;  // what the result area should show now
    for (const Case& c : cases) {
        if (c.separator != L".") continue;
        currentTest = L"calculation " + c.a + L" " + c.b + L" " + c.c;
        SetTexts(program, c.a, c.b, c.c);
        if (c.kind == L"result") {
            Click(program.Button1);
            WaitFor([&] { return Text(program.Label4) == c.expected; });
            CheckText(Text(program.Label4), c.expected, "result area");
            Check(ErrorBox(program) == nullptr, "no error box");
            shown = c.expected;
            // Once more with the same texts: the same result.
            Click(program.Button1);
            Settle(program);
            CheckText(Text(program.Label4), shown, "result area after the second click");
            continue;
        }
        const BoxSeen box = ClickExpectingBox(program, program.Button1);
        Check(box.shown, "an error box");
        CheckText(box.text, ShownInTheBox(c.expected), "error box text");
        CheckText(box.title, L"roots", "error box title");
        if (c.a.find(L'\u202e') != std::wstring::npos) {
            Check(TailDrawnLeftToRight(box.text), "a direction override reorders only the quoted text");
        }
        Check(box.formDisabled, "the window is disabled while the box is open");
        Check(IsWindowEnabled(program.form) != FALSE, "the window is enabled again");
        CheckText(Text(program.Label4), shown, "the result area keeps its text");
        Check(FocusOf(program) == program.Button1, "the focus is back on Button1");
    }
    currentTest = L"calculations";
    SendMessageW(program.Button2, BM_CLICK, 0, 0);
    Check(ExitCode(program) == 0, "exit code");
}

// Keys arrive through the X server, so each check waits for its effect; a
// key that must do nothing is followed by one whose effect shows, and keys
// are handled in order.
void TabOrder(const std::wstring& exe) {
    Program program;
    if (!Start(program, exe)) return;
    MakeForeground(program);
    // Sends one key and waits until the focus is where it should be. Each step starts from the
    // control the previous one reached, so one lost key makes later steps fail too.
    const auto focusMovesTo = [&](const wchar_t* keys, HWND expected) {
        Key(keys);
        const bool moved = WaitFor([&] { return FocusOf(program) == expected; });
        Check(moved, Narrow(keys) + " to control " + std::to_string(GetDlgCtrlID(expected)) + ", at " +
                         std::to_string(GetDlgCtrlID(FocusOf(program))));
    };
    // The focus starts in Edit1; five steps go once around and back to it. The loop after this
    // goes the same way in reverse.
    for (const HWND expected : {program.Edit2, program.Edit3, program.Button1, program.Button2, program.Edit1}) {
        focusMovesTo(L"Tab", expected);
    }
    for (const HWND expected : {program.Button2, program.Button1, program.Edit3, program.Edit2, program.Edit1}) {
        focusMovesTo(L"shift+Tab", expected);
    }
    // A box reached by Tab has its whole text selected.
    SendMessageW(program.Edit2, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"-7.5"));
    focusMovesTo(L"Tab", program.Edit2);
    const auto selection = static_cast<DWORD>(SendMessageW(program.Edit2, EM_GETSEL, 0, 0));
    Check(LOWORD(selection) == 0 && HIWORD(selection) == 4, "Edit2's text selected");

    // Enter in a box and Esc anywhere click nothing.
    Key(L"Return");
    Key(L"Escape");
    // This Tab comes after Enter and Esc, so once the focus has moved both have been handled.
    // Nothing has been calculated yet, so the result area must still be empty.
    focusMovesTo(L"Tab", program.Edit3);
    CheckText(Text(program.Label4), L"", "result area after Enter in a box and Esc");

    // Enter and Space on a button click it; Shift+Enter does not.
    focusMovesTo(L"Tab", program.Button1);
    Key(L"Return");
    Check(WaitFor([&] { return !Text(program.Label4).empty(); }), "Enter on Button1 calculates");
    // Emptied so that the text awaited after Space cannot be the one Enter left.
    SendMessageW(program.Label4, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    Key(L"space");
    Check(WaitFor([&] { return !Text(program.Label4).empty(); }), "Space on Button1 calculates");
    focusMovesTo(L"Tab", program.Button2);
    Key(L"shift+Return");
    // Once the focus is back on Button1, Shift+Enter has been handled; had it clicked Button2, the
    // program would be closing instead.
    focusMovesTo(L"shift+Tab", program.Button1);
    Check(WaitForSingleObject(program.process.hProcess, 0) == WAIT_TIMEOUT, "Shift+Enter on Button2 clicks nothing");
    focusMovesTo(L"Tab", program.Button2);
    Key(L"Return");
    Check(ExitCode(program) == 0, "Enter on Button2 ends the program with exit code 0");
}

// The cases of every other separator, in the file's order: before the first
// case of a separator the user's entry changes to it and the change is
// broadcast. Last, back to "." announced by a new taskbar.
void SeparatorRefresh(const std::wstring& exe, const std::vector<Case>& cases) {
    Program program;
    if (!Start(program, exe)) return;
    std::wstring entry = L".";
    const auto calculate = [&](const Case& c) {
        currentTest = L"with the entry \"" + entry + L"\": " + c.a + L" " + c.b + L" " + c.c;
        SetTexts(program, c.a, c.b, c.c);
        if (c.kind == L"result") {
            Click(program.Button1);
            WaitFor([&] { return Text(program.Label4) == c.expected; });
            CheckText(Text(program.Label4), c.expected, "result area");
        } else {
            const BoxSeen box = ClickExpectingBox(program, program.Button1);
            CheckText(box.text, ShownInTheBox(c.expected), "error box text");
        }
    };
    for (const Case& c : cases) {
        if (c.separator == L".") continue;
        if (c.separator != entry) {
            entry = c.separator;
            SetUserDecimalSeparator(entry.c_str());
            BroadcastSettingChange(L"intl");
        }
        calculate(c);
    }
    entry = L".";
    SetUserDecimalSeparator(L".");
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(program.application, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0, SMTO_ABORTIFHUNG, 5000,
                        &ignored);
    for (const Case& c : cases) {
        if (c.separator == L"." && c.kind == L"result") {
            calculate(c);
            break;
        }
    }
    SendMessageW(program.Button2, BM_CLICK, 0, 0);
    Check(ExitCode(program) == 0, "exit code");
}

void ShowStates(const std::wstring& exe) {
    {
        // Each block has its own Program, whose destructor runs before the next block starts
        // another. The number is the value of the SW_ constant used.
        currentTest = L"show state 3";
        Program program;
        if (Start(program, exe, SW_SHOWMAXIMIZED)) {
            Check(IsZoomed(program.form) != FALSE, "maximized");
            Check(FocusOf(program) == program.Edit1, "focus in Edit1");
            SendMessageW(program.Button2, BM_CLICK, 0, 0);
            Check(ExitCode(program) == 0, "exit code");
        }
    }
    {
        currentTest = L"show state 7";
        Program program;
        if (Start(program, exe, SW_SHOWMINNOACTIVE)) {
            Settle(program);
            Check(!IsWindowVisible(program.form), "the window waits hidden");
            // Minimizing belongs to the application window; the form itself is hidden, not iconic.
            // Restoring therefore goes through the application window as well.
            Check(IsIconic(program.application) != FALSE, "the application is minimized");
            PostMessageW(program.application, WM_SYSCOMMAND, SC_RESTORE, 0);
            // The restore is posted, so its effect has to be awaited.
            Check(WaitFor([&] { return IsWindowVisible(program.form) != FALSE; }), "shown once restored");
            Check(!IsIconic(program.form) && !IsZoomed(program.form), "in the normal state");
            SendMessageW(program.Button2, BM_CLICK, 0, 0);
            Check(ExitCode(program) == 0, "exit code");
        }
    }
    {
        currentTest = L"show state 1";
        Program program;
        if (Start(program, exe, SW_SHOWNORMAL)) {
            Check(!IsZoomed(program.form) && !IsIconic(program.form), "normal");
            SendMessageW(program.Button2, BM_CLICK, 0, 0);
            Check(ExitCode(program) == 0, "exit code");
        }
    }
    {
        currentTest = L"minimizing the window";
        Program program;
        if (Start(program, exe)) {
            // Sent, so the form is already hidden when the next line looks.
            SendMessageW(program.form, WM_SYSCOMMAND, SC_MINIMIZE, 0);
            Check(!IsWindowVisible(program.form) && IsIconic(program.application), "minimizes the application");
            PostMessageW(program.application, WM_SYSCOMMAND, SC_RESTORE, 0);
            Check(WaitFor([&] { return IsWindowVisible(program.form) != FALSE; }), "shown once restored");
            SendMessageW(program.Button2, BM_CLICK, 0, 0);
            Check(ExitCode(program) == 0, "exit code");
        }
    }
}

// Every way of closing gets a fresh program and must end it with exit code 0. The actions only
// start the closing; ExitCode then waits for the end.
void ClosingPaths(const std::wstring& exe) {
    struct Path {
        const wchar_t* name;
        std::function<void(Program&)> close;
    };
    const Path paths[] = {
        {L"finish button", [](Program& p) { PostMessageW(p.Button2, BM_CLICK, 0, 0); }},
        {L"close box", [](Program& p) { PostMessageW(p.form, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {L"Alt+F4", [](Program& p) { MakeForeground(p); Key(L"alt+F4"); }},
        {L"Close on the taskbar entry", [](Program& p) { PostMessageW(p.application, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {L"end of the session",
         [](Program& p) {
             DWORD_PTR answer = 0;
             // As at a real end of session, the windows are first asked and must answer with
             // something other than zero; only then is the end announced.
             SendMessageTimeoutW(p.application, WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, 5000, &answer);
             Check(answer != 0, "the application window lets the session end");
             SendMessageTimeoutW(p.form, WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, 5000, &answer);
             Check(answer != 0, "the main window lets the session end");
             // Posted, so the driver does not wait inside a call to a program that is ending.
             PostMessageW(p.application, WM_ENDSESSION, TRUE, 0);
         }},
    };
    for (const Path& path : paths) {
        currentTest = std::wstring(L"closing: ") + path.name;
        Program program;
        if (!Start(program, exe)) continue;
        path.close(program);
        const DWORD code = ExitCode(program);
        Check(code == 0, "exit code " + std::to_string(code));
    }
}

// When the main window cannot be created the program says so in a message
// box of its own and ends with exit code 1. A CBT hook in the program's main
// thread, set before it runs, refuses the window.
void MainWindowFails(const std::wstring& exe, const std::wstring& vetoLibrary) {
    const HMODULE library = LoadLibraryW(vetoLibrary.c_str());
    const auto veto = reinterpret_cast<HOOKPROC>(
        reinterpret_cast<void*>(GetProcAddress(library, "VetoMainWindow")));
    if (library == nullptr || veto == nullptr) {
        Fail("cannot load " + Narrow(vetoLibrary));
        return;
    }
    // Start cannot be used here: it would wait for a main window that never comes. The handles are
    // therefore closed by hand at the end.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring commandLine = L"\"" + exe + L"\"";
    // Suspended, the main thread cannot create a window before the hook is in place.
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                        &startup, &process)) {
        Fail("cannot start " + Narrow(exe));
        return;
    }
    // A hook on another process's thread must live in a DLL, which the system loads into that
    // process. The thread id limits it to this one program.
    const HHOOK hook = SetWindowsHookExW(WH_CBT, veto, library, process.dwThreadId);
    Check(hook != nullptr, "hook set");
    ResumeThread(process.hThread);
    HWND box = nullptr;
    Check(WaitFor([&] { return (box = TopLevelWindow(process.dwProcessId, L"#32770")) != nullptr && IsWindowVisible(box); }),
          "a last-resort message box");
    if (box != nullptr) {
        Check(!Text(GetDlgItem(box, 0xFFFF)).empty(), "it says why");
        Check(TopLevelWindow(process.dwProcessId, L"TForm1") == nullptr, "no main window");
        PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    }
    // Keeps this value if the program does not end in time, so the check fails and the process is
    // then terminated.
    DWORD code = 0xFFFFFFFF;
    if (WaitForSingleObject(process.hProcess, 10000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
    Check(code == 1, "exit code " + std::to_string(code));
    if (code == 0xFFFFFFFF) TerminateProcess(process.hProcess, 99);
    // Removed only after the program has ended, so the hook is in force for its whole run.
    if (hook != nullptr) UnhookWindowsHookEx(hook);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
}

// The layout alone, for a run on a display of another density (LogPixels):
// the whole window scales, and no control is cut off.
void WholeLayout(const std::wstring& exe) {
    Program program;
    if (!Start(program, exe)) return;
    const HDC screen = GetDC(nullptr);
    currentTest = L"layout at " + std::to_wstring(GetDeviceCaps(screen, LOGPIXELSY)) + L" dots per inch";
    ReleaseDC(nullptr, screen);
    std::printf("%s, the digit %d pixels high\n", Narrow(currentTest).c_str(), DigitHeight());
    CheckLayout(program);
    SendMessageW(program.Button2, BM_CLICK, 0, 0);
    Check(ExitCode(program) == 0, "exit code");
}

// ---- the result area's shared layout cases ----

// "\r" "\n" "\t" "\\" to their characters.
std::wstring Unescaped(const std::wstring& field) {
    std::wstring text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != L'\\' || i + 1 == field.size()) {
            text += field[i];
            continue;
        }
        const wchar_t next = field[++i];
        text += next == L'r' ? L'\r' : next == L'n' ? L'\n' : next == L't' ? L'\t' : next;
    }
    return text;
}

// Label4 as the screen shows it: for each band of one line height from its
// top, the right end of its ink (-1: none).
std::vector<int> InkEnds(const Program& program, int lineHeight) {
    RECT area{};
    GetClientRect(program.Label4, &area);
    POINT origin{0, 0};
    ClientToScreen(program.Label4, &origin);
    const int width = area.right, height = area.bottom;
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
    GdiFlush();
    std::vector<int> ends((height + lineHeight - 1) / lineHeight, -1);
    const auto* pixels = static_cast<const unsigned char*>(bits);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned char* pixel = pixels + (static_cast<std::size_t>(y) * width + x) * 4;
            if ((pixel[0] + pixel[1] + pixel[2]) / 3 < 100 && x > ends[y / lineHeight]) ends[y / lineHeight] = x;
        }
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ends;
}

// The shared cases in the window's font: Label4 shows ink in as many line
// heights as the case has lines, each about as wide as its line's text (or up
// to the area's edge, where a word is cut).
void LayoutCases(const std::wstring& exe, const std::wstring& casesPath) {
    Program program;
    if (!Start(program, exe)) return;
    const std::string content = ReadFile(casesPath);
    if (content.empty()) {
        Fail("cannot read " + Narrow(casesPath));
        return;
    }

    const int lineHeight = DigitHeight();
    const HDC screen = GetDC(nullptr);
    const HFONT font = WindowFont(screen);
    const HGDIOBJ old = SelectObject(screen, font);
    RECT area{};
    GetClientRect(program.Label4, &area);
    int checked = 0, number = 0;
    for (std::size_t start = 0; start < content.size();) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        const std::wstring line = Widen(content.substr(start, end - start));
        start = end + 1;
        ++number;
        const std::vector<std::wstring> fields = SplitTabs(line);
        if (line.empty() || line[0] == L'#' || fields.size() != 5 || fields[0] != L"window") continue;
        currentTest = L"result_area_cases.txt:" + std::to_wstring(number);
        std::vector<std::wstring> expected;
        for (std::size_t from = 0; !fields[4].empty();) {
            const std::size_t bar = fields[4].find(L'|', from);
            expected.push_back(Unescaped(fields[4].substr(from, bar == std::wstring::npos ? std::wstring::npos : bar - from)));
            if (bar == std::wstring::npos) break;
            from = bar + 1;
        }
        const std::wstring text = Unescaped(fields[3]);
        SendMessageW(program.Label4, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        RedrawWindow(program.Label4, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        Settle(program);
        Sleep(100);  // until the X server has the new pixels
        const std::vector<int> ends = InkEnds(program, lineHeight);
        for (std::size_t i = 0; i < ends.size(); ++i) {
            const std::string band = "line " + std::to_string(i + 1);
            if (i >= expected.size()) {
                Check(ends[i] < 0, band + ": ink where no line is expected");
                continue;
            }
            SIZE extent{};
            GetTextExtentPoint32W(screen, expected[i].c_str(), static_cast<int>(expected[i].size()), &extent);
            const int expectedEnd = std::min(static_cast<int>(extent.cx), static_cast<int>(area.right)) - 1;
            Check(ends[i] >= 0 && std::abs(ends[i] - expectedEnd) <= 3,
                  band + " \"" + Narrow(expected[i]) + "\": ink ends at " + std::to_string(ends[i]) + ", its text at " +
                      std::to_string(expectedEnd));
        }
        ++checked;
    }
    SelectObject(screen, old);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    Check(checked > 0, "no window cases");
    SendMessageW(program.Button2, BM_CLICK, 0, 0);
    Check(ExitCode(program) == 0, "exit code");
}

// The title follows the executable's name, for the box and the taskbar entry.
void ApplicationTitles(const std::wstring& directory) {
    // Pairs of file name and expected title: of ROOTS.EXE the first letter stays large, and
    // calc.old.exe is cut at its first dot.
    const std::pair<const wchar_t*, const wchar_t*> names[] = {{L"ROOTS.EXE", L"Roots"}, {L"calc.old.exe", L"calc"}};
    for (const auto& [file, title] : names) {
        currentTest = std::wstring(L"title of ") + file;
        Program program;
        if (!Start(program, directory + L"\\" + file)) continue;
        CheckText(Text(program.application), title, "taskbar entry");
        // Three zeros lead to an error box, which is needed here to read its title.
        SetTexts(program, L"0", L"0", L"0");
        const BoxSeen box = ClickExpectingBox(program, program.Button1);
        CheckText(box.title, title, "error box title");
        CheckText(box.text, L"Invalid floating point operation.", "error box text");
        SendMessageW(program.Button2, BM_CLICK, 0, 0);
        Check(ExitCode(program) == 0, "exit code");
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: window_driver ROOTS_EXE CASES_FILE [GROUP [LAYOUT_CASES_FILE]]\n");
        return 2;
    }
    const std::wstring exe = argv[1];
    const std::vector<Case> cases = ReadCases(argv[2]);
    if (cases.empty()) {
        std::fprintf(stderr, "window_driver: no cases in %s\n", Narrow(argv[2]).c_str());
        return 2;
    }
    const std::wstring directory = exe.substr(0, exe.find_last_of(L"\\/"));
    SetUserDecimalSeparator(L".");

    const std::pair<const wchar_t*, std::function<void()>> tests[] = {
        {L"initial", [&] { InitialState(exe); }},
        {L"calculations", [&] { Calculations(exe, cases); }},
        {L"keys", [&] { TabOrder(exe); }},
        {L"separator", [&] { SeparatorRefresh(exe, cases); }},
        {L"show", [&] { ShowStates(exe); }},
        {L"closing", [&] { ClosingPaths(exe); }},
        {L"failing", [&] { MainWindowFails(exe, directory + L"\\veto_form.dll"); }},
        {L"titles", [&] { ApplicationTitles(directory); }},
        {L"layout", [&] { WholeLayout(exe); }},
        {L"layoutcases", [&] { LayoutCases(exe, argc == 5 ? argv[4] : L""); }},
    };
    int run = 0;
    for (const auto& [name, group] : tests) {
        if (argc >= 4 && std::wstring(argv[3]) != name) continue;
        if (argc < 4 && std::wstring(name) == L"layoutcases") continue;  // needs its file
        ++run;
        const int before = failures;
        currentTest = name;
        group();
        SetUserDecimalSeparator(L".");
        std::printf("%s %s\n", failures == before ? "ok    " : "FAILED", Narrow(name).c_str());
        std::fflush(stdout);
    }
    if (run == 0) {
        std::fprintf(stderr, "window_driver: no group %s\n", Narrow(argv[3]).c_str());
        return 2;
    }
    std::printf("%d failure(s)\n", failures);
    return failures == 0 ? 0 : 1;
}
