/*
 * Builds the main window and its controls, handles their messages and runs the calculation between
 * them. RegisterClasses has to succeed before Create, and WM_NCCREATE ties the TForm1 object to
 * its window so that later messages reach Handle. A button click arrives there as WM_COMMAND;
 * proc007 reads the three boxes, solves, and sets Label4's window text, which ResultAreaProc
 * stores and repaints. The boxes run through CoefficientBoxProc, which wraps their own procedure
 * to select the text on focus. focusedControl_ carries the focus over deactivation and minimizing.
 */
#include "win32/Unit1.h"

#include "numtext/regional_settings.h"
#include "textlayout/result_area_layout.h"
#include "win32/application.h"
#include "win32/text.h"

#include <windowsx.h>

#include <string_view>

TForm1* Form1 = nullptr;
// One set for the whole run, passed to each calculation instead of being made anew per click.
roots::RootValues Values;

namespace {

// The layout, at 96 dots per inch. Positions are in the client area; the
// window's own bounds are outer ones, frame and title bar included.
constexpr const wchar_t* kCaption = L"Расчет корней квадратного уравнения";
constexpr int kLeft = 297, kTop = 143, kWidth = 502, kHeight = 379;
constexpr int kDesignedFontPixels = 20;
constexpr int kDesignedDotsPerInch = 96;
constexpr int kDesignedTextHeight = 24;
constexpr const wchar_t* kFontFace = L"MS Sans Serif";

enum class Kind { kLabel, kResultArea, kEdit, kButton };

// One row serves both creation and scaling: field says which TForm1 member receives the handle in
// CreateControls, and ApplyWindowFont finds the control again through it.
struct ControlLayout {
    TForm1::ControlId id;
    HWND TForm1::*field;
    Kind kind;
    int left, top, width, height;
    const wchar_t* text;
};

// In the order of creation; the tab order is that of the boxes and buttons.
constexpr ControlLayout kControls[] = {
    {TForm1::kLabel1, &TForm1::Label1, Kind::kLabel, 88, 48, 21, 24, L"a="},
    {TForm1::kLabel2, &TForm1::Label2, Kind::kLabel, 88, 88, 22, 24, L"b="},
    {TForm1::kLabel3, &TForm1::Label3, Kind::kLabel, 88, 128, 21, 24, L"c="},
    {TForm1::kLabel4, &TForm1::Label4, Kind::kResultArea, 48, 192, 249, 137, L""},
    {TForm1::kEdit1, &TForm1::Edit1, Kind::kEdit, 128, 48, 129, 32, L"1"},
    {TForm1::kEdit2, &TForm1::Edit2, Kind::kEdit, 128, 88, 129, 32, L"10"},
    {TForm1::kEdit3, &TForm1::Edit3, Kind::kEdit, 128, 128, 129, 32, L"3"},
    {TForm1::kButton1, &TForm1::Button1, Kind::kButton, 312, 176, 113, 25, L"Рассчитать"},
    {TForm1::kButton2, &TForm1::Button2, Kind::kButton, 312, 216, 113, 25, L"Завершить"},
};

// Rounds halves away from zero: 3 * 1 / 2 gives 2 and -3 * 1 / 2 gives -2. Integer division cuts
// toward zero, so the half takes the sign of the product. The product is 64 bits wide and cannot
// overflow; the denominator must be positive.
int MulDivRounded(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

// The area's class is our own, and DefWindowProcW keeps no font for it, so the handle is stored as
// a window property.
constexpr const wchar_t* kFontProperty = L"roots.font";

// Label4: draws its window text with the result area's layout in the window
// font, on the face colour, clipped to its own rectangle.
void PaintResultArea(HWND area) {
    // BeginPaint also marks the area as painted; without it Windows would keep sending WM_PAINT.
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(area, &paint);
    RECT client;
    GetClientRect(area, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    const HGDIOBJ oldFont = SelectObject(dc, GetPropW(area, kFontProperty));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);

    // Measures with whatever font dc holds, so the window font has to be selected before the
    // layout runs.
    const auto width = [dc](std::u16string_view text) {
        SIZE size{};
        GetTextExtentPoint32W(dc, roots::win32::AsWide(text).data(), static_cast<int>(text.size()), &size);
        return static_cast<int>(size.cx);
    };
    const roots::ui::TextMeasure measure{width, 8 * metrics.tmAveCharWidth};
    const std::wstring caption = roots::win32::WindowText(area);
    const HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
    const HGDIOBJ oldPen = SelectObject(dc, pen);
    int top = 0;
    for (const roots::ui::ResultLine& line :
         roots::ui::ResultAreaLayout(roots::win32::AsUtf16(caption), client.right, measure)) {
        // A line that starts above the bottom edge is still drawn and cut off by the device
        // context. With a height of 137 and lines of 24, the tops 0 to 120 are drawn and 144 ends
        // the loop.
        if (top >= client.bottom) break;
        for (const roots::ui::TextRun& run : roots::ui::SplitAtTabStops(line.text, measure)) {
            TextOutW(dc, run.x, top, roots::win32::AsWide(run.text).data(), static_cast<int>(run.text.size()));
        }
        for (const std::size_t position : line.underlined) {
            // LineWidth counts the tabs before the character, so the underline starts where the
            // run that holds the character puts it.
            const int left = roots::ui::LineWidth(std::u16string_view(line.text).substr(0, position), measure);
            const int right = left + width(std::u16string_view(line.text).substr(position, 1));
            const int y = top + metrics.tmAscent + 1;
            MoveToEx(dc, left, y, nullptr);
            // LineTo leaves out its end point, so the underline covers left to right - 1 and does
            // not run under the next character.
            LineTo(dc, right, y);
        }
        top += metrics.tmHeight;
    }
    // The old pen goes back first: a pen must not be deleted while it is selected.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    SelectObject(dc, oldFont);
    EndPaint(area, &paint);
}

LRESULT CALLBACK ResultAreaProc(HWND area, UINT message, WPARAM wParam, LPARAM lParam) {
    return roots::win32::Guarded([&]() -> LRESULT {
        switch (message) {
            case WM_PAINT:
                PaintResultArea(area);
                return 0;
            case WM_ERASEBKGND:
                return 1;  // the paint fills the whole area
            case WM_SETFONT:
                // Only the handle is kept. The font belongs to the TForm1, which deletes it, so
                // the area must not.
                SetPropW(area, kFontProperty, reinterpret_cast<HANDLE>(wParam));
                if (LOWORD(lParam) != 0) InvalidateRect(area, nullptr, FALSE);
                return 0;
            case WM_GETFONT:
                return reinterpret_cast<LRESULT>(GetPropW(area, kFontProperty));
            case WM_NCDESTROY:
                // Properties have to be removed before the window is gone, and this is the last
                // message it gets.
                RemovePropW(area, kFontProperty);
                return DefWindowProcW(area, message, wParam, lParam);
            case WM_SETTEXT: {
                // An equal text changes nothing; another one repaints the area.
                const std::wstring_view next = lParam != 0 ? reinterpret_cast<const wchar_t*>(lParam) : L"";
                if (roots::win32::WindowText(area) == next) return TRUE;
                // DefWindowProcW stores the new text, which PaintResultArea later reads back from
                // the window.
                const LRESULT result = DefWindowProcW(area, message, wParam, lParam);
                InvalidateRect(area, nullptr, FALSE);
                return result;
            }
            default:
                return DefWindowProcW(area, message, wParam, lParam);
        }
    });
}

// The boxes select their whole text whenever they get the focus other than
// by a mouse click, so that typing replaces it (AutoSelect).
constexpr const wchar_t* kOriginalProcProperty = L"roots.original";
constexpr const wchar_t* kClickingProperty = L"roots.clicking";

LRESULT CALLBACK CoefficientBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    // Fetched before the switch, because WM_NCDESTROY removes the property and still has to call
    // the original procedure.
    const auto original = reinterpret_cast<WNDPROC>(GetPropW(box, kOriginalProcProperty));
    return roots::win32::Guarded([&]() -> LRESULT {
        switch (message) {
            case WM_LBUTTONDOWN: {
                // The box takes the focus while it handles the button press, so WM_SETFOCUS
                // arrives inside the call below. The property tells that case apart and leaves the
                // caret where the user clicked.
                SetPropW(box, kClickingProperty, reinterpret_cast<HANDLE>(1));
                const LRESULT result = CallWindowProcW(original, box, message, wParam, lParam);
                RemovePropW(box, kClickingProperty);
                return result;
            }
            case WM_SETFOCUS: {
                const LRESULT result = CallWindowProcW(original, box, message, wParam, lParam);
                // Sent after the box's own focus handling, so that this selection is the one that
                // stays; 0 and -1 mean the whole text.
                if (GetPropW(box, kClickingProperty) == nullptr) SendMessageW(box, EM_SETSEL, 0, -1);
                return result;
            }
            case WM_NCDESTROY:
                RemovePropW(box, kOriginalProcProperty);
                // Puts the box's own procedure back, so that anything after this message no longer
                // comes here, where the property is now missing.
                SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
                return CallWindowProcW(original, box, message, wParam, lParam);
            default:
                return CallWindowProcW(original, box, message, wParam, lParam);
        }
    });
}

bool ModifierDown() {
    // GetKeyState sets the top bit of its 16-bit result while a key is down, which makes the value
    // negative.
    return GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0;
}

}  // namespace

bool TForm1::RegisterClasses(HINSTANCE instance, HICON icon) {
    WNDCLASSEXW form{};
    form.cbSize = sizeof form;
    form.lpfnWndProc = WindowProc;
    form.hInstance = instance;
    form.hIcon = icon;
    form.hIconSm = icon;
    form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A class background given as a system colour has to be the colour's index plus one, so that
    // index 0 is not taken for no brush.
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form.lpszClassName = kClassName;

    // This class has no background brush: ResultAreaProc answers WM_ERASEBKGND itself and fills
    // the area in its paint.
    WNDCLASSEXW area{};
    area.cbSize = sizeof area;
    area.lpfnWndProc = ResultAreaProc;
    area.hInstance = instance;
    area.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    area.lpszClassName = kResultAreaClassName;
    return RegisterClassExW(&form) != 0 && RegisterClassExW(&area) != 0;
}

bool TForm1::Create(HINSTANCE instance, HWND owner) {
    // The object has to exist first: its address travels as the creation parameter, and WindowProc
    // uses it while CreateWindowExW is still running.
    Form1 = new TForm1;
    // The window starts hidden; the event loop shows it.
    const HWND hwnd = CreateWindowExW(0, kClassName, kCaption, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, kLeft, kTop,
                                      kWidth, kHeight, owner, nullptr, instance, Form1);
    if (hwnd == nullptr || !Form1->CreateControls()) {
        // The window goes before the object, because the messages of its destruction still reach
        // Handle through the stored pointer. Its child controls are destroyed with it.
        if (hwnd != nullptr) DestroyWindow(hwnd);
        delete Form1;
        Form1 = nullptr;
        return false;
    }
    return true;
}

TForm1::~TForm1() {
    // All controls share this one font, so it has to outlive their drawing.
    if (font_ != nullptr) DeleteObject(font_);
}

bool TForm1::CreateControls() {
    const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd_, GWLP_HINSTANCE));
    for (const ControlLayout& control : kControls) {
        const wchar_t* className = L"STATIC";
        DWORD style = WS_CHILD | WS_VISIBLE;
        DWORD exStyle = 0;
        switch (control.kind) {
            case Kind::kLabel:
                style |= SS_LEFT;
                break;
            case Kind::kResultArea:
                className = kResultAreaClassName;
                break;
            case Kind::kEdit:
                className = L"EDIT";
                style |= WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
                exStyle = WS_EX_CLIENTEDGE;
                break;
            case Kind::kButton:
                className = L"BUTTON";
                style |= WS_TABSTOP | BS_PUSHBUTTON;
                break;
        }
        const HWND child = CreateWindowExW(exStyle, className, control.text, style, control.left, control.top,
                                           control.width, control.height, hwnd_,
                                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)), instance,
                                           nullptr);
        // Controls already made are left to Create, which destroys the whole window on failure.
        if (child == nullptr) return false;
        this->*control.field = child;
        if (control.kind == Kind::kEdit) {
            SendMessageW(child, EM_SETLIMITTEXT, 0, 0);  // no length limit
            // Stored before the procedure is replaced: CoefficientBoxProc looks it up on each
            // message, and the first may come at once.
            SetPropW(child, kOriginalProcProperty,
                     reinterpret_cast<HANDLE>(GetWindowLongPtrW(child, GWLP_WNDPROC)));
            SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CoefficientBoxProc));
        }
    }
    // Filled once the handles exist; HandleDialogKey compares them with the window a key was sent
    // to.
    tabOrder_ = {Edit1, Edit2, Edit3, Button1, Button2};
    ApplyWindowFont();
    return true;
}

void TForm1::ApplyWindowFont() {
    // The font's height follows the display's dots per inch; if the digit "0"
    // then measures other than the designed 24 pixels, every control's bounds
    // scale by that ratio (its right and bottom edges scaled, less its scaled
    // left and top). The window's own bounds stay.
    const HDC screen = GetDC(nullptr);
    const int dotsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
    // 96 dots per inch give 20 pixels and 120 give 25. The minus sign below asks CreateFontW for
    // that character height, without the internal leading.
    const int pixels = MulDivRounded(kDesignedFontPixels, dotsPerInch, kDesignedDotsPerInch);
    font_ = CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, kFontFace);
    const HGDIOBJ old = SelectObject(screen, font_);
    SIZE digit{};
    GetTextExtentPoint32W(screen, L"0", 1, &digit);
    for (const ControlLayout& control : kControls) {
        const HWND child = this->*control.field;
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        const auto scale = [&digit](int value) {
            return MulDivRounded(value, static_cast<int>(digit.cy), kDesignedTextHeight);
        };
        const int left = scale(control.left);
        const int top = scale(control.top);
        int width = scale(control.left + control.width) - left;
        // Scaling the edges, not the size, keeps neighbouring controls aligned after rounding.
        // With a digit 29 pixels high, Edit3's top 128 becomes 155 and its bottom 160 becomes 193,
        // so the height is 38, where scaling 32 alone would give 39.
        int height = scale(control.top + control.height) - top;
        if (control.kind == Kind::kLabel) {
            // The caption labels are sized to their text.
            SIZE text{};
            // The screen context still holds the new font, so this is the width the label needs to
            // show its text.
            GetTextExtentPoint32W(screen, control.text, static_cast<int>(std::wstring_view(control.text).size()), &text);
            width = static_cast<int>(text.cx);
            height = static_cast<int>(digit.cy);
        }
        MoveWindow(child, left, top, width, height, FALSE);
    }
    // The font is taken out of the screen's context before that is given back, as font_ stays in
    // use by the controls.
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
}

void TForm1::ShowInitially(int showState) {
    // A minimized start shows no window. Edit1 is noted as the control to focus when
    // RestoreWithApplication brings the window up.
    if (showState == SW_SHOWMINNOACTIVE) {
        focusedControl_ = Edit1;
        roots::win32::MinimizeApplication();
        return;
    }
    ShowWindow(hwnd_, showState == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    SetForegroundWindow(hwnd_);
    SetActiveWindow(hwnd_);
    SetFocus(Edit1);
}

void TForm1::RestoreWithApplication() {
    ShowWindow(hwnd_, SW_SHOW);
    SetActiveWindow(hwnd_);
    SetFocus(focusedControl_ != nullptr ? focusedControl_ : Edit1);
}

// Returns true for a key that is used up here, even when nothing happens, and false for one left
// to normal handling. Keys for windows other than the form and its direct children are left alone.
bool TForm1::HandleDialogKey(const MSG& message) {
    if (message.message != WM_KEYDOWN) return false;
    if (message.hwnd != hwnd_ && GetParent(message.hwnd) != hwnd_) return false;
    switch (message.wParam) {
        case VK_TAB: {
            if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
            const bool backward = GetKeyState(VK_SHIFT) < 0;
            const std::size_t count = tabOrder_.size();
            // With five controls, Tab from the window goes from 4 to (4 + 1) % 5 = 0, Edit1;
            // Shift+Tab starts at 0 and goes to (0 + 4) % 5 = 4, Button2. Adding count before
            // subtracting 1 keeps the unsigned index from wrapping below zero.
            std::size_t at = count - 1;  // from the window itself: Tab goes to Edit1
            for (std::size_t i = 0; i < count; ++i) {
                if (tabOrder_[i] == message.hwnd) at = i;
            }
            if (message.hwnd == hwnd_ && backward) at = 0;
            SetFocus(tabOrder_[backward ? (at + count - 1) % count : (at + 1) % count]);
            return true;
        }
        case VK_RETURN:
            // Enter clicks the button that has the focus; in a box it does nothing.
            if ((message.hwnd == Button1 || message.hwnd == Button2) && !ModifierDown()) {
                // BM_CLICK makes the button send WM_COMMAND to the form, so Enter takes the same
                // path as the mouse.
                SendMessageW(message.hwnd, BM_CLICK, 0, 0);
            }
            return true;
        case VK_ESCAPE:
            return true;  // neither button is the cancel button
        default:
            return false;
    }
}

void TForm1::proc007(HWND /*sender*/) {
    // The texts go on as typed, empty ones included; judging them is left to SolveQuadratic.
    const std::string a = roots::win32::Narrow(roots::win32::WindowText(Edit1));
    const std::string b = roots::win32::Narrow(roots::win32::WindowText(Edit2));
    const std::string c = roots::win32::Narrow(roots::win32::WindowText(Edit3));
    const roots::Outcome outcome = roots::SolveQuadratic(Values, a, b, c, roots::DecimalSeparator());
    // An error ends the handler here, before the result area is touched.
    if (outcome.status == roots::Outcome::Status::Error) throw roots::win32::HandlerError(outcome.text);
    // Reached for roots and for no roots alike, so the no-roots message also appears in the area.
    SetWindowTextW(Label4, roots::win32::Widen(outcome.text).c_str());
}

// Takes the same way out as the title bar's close button, through WM_CLOSE in Handle.
void TForm1::Button2Click(HWND /*sender*/) { SendMessageW(Form1->Handle(), WM_CLOSE, 0, 0); }

LRESULT CALLBACK TForm1::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Windows may send a message such as WM_GETMINMAXINFO before this one; the stored pointer is
    // still null then, and the default procedure answers. hwnd_ is set here because Handle needs
    // it before CreateWindowExW returns.
    if (message == WM_NCCREATE) {
        auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (form == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    // An exception from a handler, such as the HandlerError of proc007, leaves Handle and arrives
    // at Guarded here.
    return roots::win32::Guarded([&] { return form->Handle(message, wParam, lParam); });
}

LRESULT TForm1::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED) {
                const HWND sender = reinterpret_cast<HWND>(lParam);
                // BN_CLICKED is 0, a code that menu commands share, and those carry no window. The
                // null test keeps such a message from matching a button whose handle is not yet
                // set.
                if (sender == Button1 && sender != nullptr) proc007(sender);
                if (sender == Button2 && sender != nullptr) Button2Click(sender);
                return 0;
            }
            break;
        case WM_CTLCOLORSTATIC: {
            // The caption labels: window text on the face colour.
            const HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
            // The returned brush fills the label's background. It is a system brush, so nobody has
            // to delete it.
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        }
        case WM_ACTIVATE:
            // Back to the control that had the focus when the window was left.
            if (LOWORD(wParam) == WA_INACTIVE) {
                const HWND focused = GetFocus();
                // If the focus is not on one of the form's controls, the control remembered
                // earlier stays.
                if (focused != nullptr && GetParent(focused) == hwnd_) focusedControl_ = focused;
            } else if (!IsIconic(hwnd_)) {
                // Giving a box the focus this way also selects its whole text, as
                // CoefficientBoxProc sees no click.
                SetFocus(focusedControl_ != nullptr ? focusedControl_ : Edit1);
            }
            // Not passed on, because DefWindowProcW would give the focus to the window itself.
            return 0;
        // The low four bits of wParam are used by Windows internally, so they are masked off
        // before the comparison. Returning 0 keeps the default procedure from minimizing this
        // window by itself.
        case WM_SYSCOMMAND:
            // Minimizing the window minimizes the application.
            if ((wParam & 0xFFF0) == SC_MINIMIZE) {
                // Noted before the application is minimized, since the focus can leave the control
                // during that call.
                const HWND focused = GetFocus();
                if (focused != nullptr && GetParent(focused) == hwnd_) focusedControl_ = focused;
                roots::win32::MinimizeApplication();
                return 0;
            }
            break;
        case WM_CLOSE:
            // The main window: closing it ends the program. It stays on the
            // screen until the exit destroys it.
            PostQuitMessage(0);
            // Passing the message on would make DefWindowProcW destroy the window at once.
            return 0;
        case WM_QUERYENDSESSION:
            return TRUE;
        default:
            break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}
