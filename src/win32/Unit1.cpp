/*
 * Creates the program's main window from the layout description and connects it to the solver.
 * RegisterClasses must succeed before Create, which makes the window, its child controls and the
 * font; ShowInitially comes after that. Window messages pass through WindowProc to Handle, where a
 * click on Button1 reads the three boxes, solves, and sets the text of Label4, which lays itself
 * out again on its next paint. Two window procedures here serve child controls: one draws the
 * result area, the other wraps the standard edit box. Form1 and Values are shared globals, and
 * focusedControl_ carries the focus across deactivation and minimizing.
 */
#include "win32/Unit1.h"

#include "form/form.h"
#include "form/handler_guard.h"
#include "form/rules.h"
#include "numtext/regional_settings.h"
#include "form/result_area_layout.h"
#include "win32/application.h"
#include "win32/text.h"

#include <windowsx.h>

#include <string_view>

// Set by Create before the window exists, and null again if creation fails. Button2Click goes
// through it without a test, so it must point to the form while the window takes clicks.
TForm1* Form1 = nullptr;
// One object serves every calculation: proc007 passes this same one on each click, not a fresh
// one.
roots::RootValues Values;

namespace {

// The window's own face: the designed one, which Windows has.
constexpr const wchar_t* kFontFace = L"MS Sans Serif";

// The field of each control of the layout, by name; its index in the layout
// plus one is its control id (GetDlgItem finds them by it).
struct Field {
    std::string_view name;
    // A pointer to member names the field without a form; it yields a handle only when applied to
    // one, as in this->*field.
    HWND TForm1::*field;
};
constexpr Field kFields[] = {
    {"Label1", &TForm1::Label1}, {"Label2", &TForm1::Label2},   {"Label3", &TForm1::Label3},
    {"Label4", &TForm1::Label4}, {"Edit1", &TForm1::Edit1},     {"Edit2", &TForm1::Edit2},
    {"Edit3", &TForm1::Edit3},   {"Button1", &TForm1::Button1}, {"Button2", &TForm1::Button2},
};

// Null for a name outside the table. CreateControls treats that as a failed creation, while
// ControlNamed passes it on as a null window, so a control added to the layout needs a row in
// kFields as well as a member.
HWND TForm1::*FieldOf(std::string_view name) {
    for (const Field& field : kFields) {
        if (field.name == name) return field.field;
    }
    return nullptr;
}

constexpr const wchar_t* kFontProperty = L"roots.font";

// Label4: draws its window text with the result area's layout in the window
// font, on the face colour, clipped to its own rectangle.
void PaintResultArea(HWND area) {
    // BeginPaint also validates the update region; without this pair Windows would keep sending
    // WM_PAINT.
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(area, &paint);
    RECT client;
    GetClientRect(area, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    // The font has to be selected before the metrics are read and any text is measured, since both
    // answer for the font currently in the device context.
    const HGDIOBJ oldFont = SelectObject(dc, GetPropW(area, kFontProperty));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);

    // The layout measures with the same device context that draws, so line breaks, tab positions
    // and underlines agree with the glyphs on the screen.
    const auto width = [dc](std::u16string_view text) {
        SIZE size{};
        GetTextExtentPoint32W(dc, roots::win32::AsWide(text).data(), static_cast<int>(text.size()), &size);
        return static_cast<int>(size.cx);
    };
    // Tab stops stand eight average characters apart: with an average width of 6 pixels, every 48
    // pixels.
    const roots::form::TextMeasure measure{width, 8 * metrics.tmAveCharWidth};
    const std::wstring caption = roots::win32::WindowText(area);
    const HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
    const HGDIOBJ oldPen = SelectObject(dc, pen);
    int top = 0;
    for (const roots::form::ResultLine& line :
         roots::form::ResultAreaLayout(roots::win32::AsUtf16(caption), client.right, measure)) {
        if (top >= client.bottom) break;
        for (const roots::form::TextRun& run : roots::form::SplitAtTabStops(line.text, measure)) {
            TextOutW(dc, run.x, top, roots::win32::AsWide(run.text).data(), static_cast<int>(run.text.size()));
        }
        for (const std::size_t position : line.underlined) {
            // The underline starts where the text before the character ends, measured with
            // LineWidth because that text may hold tabs. It lies one pixel below the baseline: a
            // line at top 16 with an ascent of 13 gets y = 30. LineTo leaves out its end point, so
            // the last pixel drawn is right - 1.
            const int left = roots::form::LineWidth(std::u16string_view(line.text).substr(0, position), measure);
            const int right = left + width(std::u16string_view(line.text).substr(position, 1));
            const int y = top + metrics.tmAscent + 1;
            MoveToEx(dc, left, y, nullptr);
            LineTo(dc, right, y);
        }
        top += metrics.tmHeight;
    }
    // The old pen goes back first, because a pen still selected into a device context must not be
    // deleted.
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
                // Only the handle is kept, as a window property; the font still belongs to the
                // form, which deletes it in its destructor. The low word of lParam is the sender's
                // redraw flag, and ApplyWindowFont sends FALSE.
                SetPropW(area, kFontProperty, reinterpret_cast<HANDLE>(wParam));
                if (LOWORD(lParam) != 0) InvalidateRect(area, nullptr, FALSE);
                return 0;
            case WM_GETFONT:
                return reinterpret_cast<LRESULT>(GetPropW(area, kFontProperty));
            case WM_NCDESTROY:
                RemovePropW(area, kFontProperty);
                return DefWindowProcW(area, message, wParam, lParam);
            case WM_SETTEXT: {
                // An equal text changes nothing; another one repaints the area.
                const std::wstring_view next = lParam != 0 ? reinterpret_cast<const wchar_t*>(lParam) : L"";
                // The comparison has to come before DefWindowProcW, which stores the new text;
                // afterwards the two would always be equal and the area would not be repainted.
                if (roots::win32::WindowText(area) == next) return TRUE;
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
// Its presence is the flag: it exists only while the edit control is handling a left button press.
constexpr const wchar_t* kClickingProperty = L"roots.clicking";

// The edit control's own procedure is read from the property before the switch, so that
// WM_NCDESTROY can remove the property, put the procedure back and still call it for this last
// message.
LRESULT CALLBACK CoefficientBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto original = reinterpret_cast<WNDPROC>(GetPropW(box, kOriginalProcProperty));
    return roots::win32::Guarded([&]() -> LRESULT {
        switch (message) {
            case WM_LBUTTONDOWN: {
                // The edit control takes the focus while it handles the button press, so
                // WM_SETFOCUS arrives inside the call below. The property tells that nested
                // message that a click caused it, and is removed as soon as the call returns.
                SetPropW(box, kClickingProperty, reinterpret_cast<HANDLE>(1));
                const LRESULT result = CallWindowProcW(original, box, message, wParam, lParam);
                RemovePropW(box, kClickingProperty);
                return result;
            }
            case WM_SETFOCUS: {
                const LRESULT result = CallWindowProcW(original, box, message, wParam, lParam);
                const bool clicked = GetPropW(box, kClickingProperty) != nullptr;
                if (roots::form::SelectsAllOnFocus(clicked ? roots::form::FocusCause::kMouseClick
                                                           : roots::form::FocusCause::kKeyboard)) {
                    // Sent after the original procedure has handled the focus, so that the
                    // selection is the last word. The range 0 to -1 means the whole text.
                    SendMessageW(box, EM_SETSEL, 0, -1);
                }
                return result;
            }
            case WM_NCDESTROY:
                RemovePropW(box, kOriginalProcProperty);
                SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
                return CallWindowProcW(original, box, message, wParam, lParam);
            default:
                return CallWindowProcW(original, box, message, wParam, lParam);
        }
    });
}

roots::form::Key KeyOf(WPARAM virtualKey) {
    switch (virtualKey) {
        case VK_TAB:
            return roots::form::Key::kTab;
        case VK_RETURN:
            return roots::form::Key::kEnter;
        case VK_ESCAPE:
            return roots::form::Key::kEscape;
        default:
            // Space is the button's own: it clicks on release.
            return roots::form::Key::kOther;
    }
}

// GetKeyState returns a negative value while a key is down, and reports the state that belongs to
// the message being handled, not the keyboard at this instant. VK_MENU is the Alt key.
roots::form::Modifiers ModifiersDown() {
    return {GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0};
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
    // Windows expects a system colour index plus one when a colour stands in for a brush. The
    // result area's class below has no brush, because its paint fills the background.
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form.lpszClassName = kClassName;

    WNDCLASSEXW area{};
    area.cbSize = sizeof area;
    area.lpfnWndProc = ResultAreaProc;
    area.hInstance = instance;
    area.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    area.lpszClassName = kResultAreaClassName;
    return RegisterClassExW(&form) != 0 && RegisterClassExW(&area) != 0;
}

bool TForm1::Create(HINSTANCE instance, HWND owner) {
    Form1 = new TForm1;
    // The window starts hidden; the event loop shows it.
    const roots::form::Form& layout = roots::form::MainWindow();
    const roots::form::Rect& outer = layout.outer;
    // Form1 travels as the creation parameter: WindowProc receives it in WM_NCCREATE and sets
    // hwnd_, which CreateControls then uses as the parent.
    const HWND hwnd = CreateWindowExW(0, kClassName, roots::win32::Widen(layout.caption).c_str(),
                                      WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, outer.left, outer.top, outer.width,
                                      outer.height, owner, nullptr, instance, Form1);
    if (hwnd == nullptr || !Form1->CreateControls()) {
        // The window goes before the object, since the messages sent during its destruction still
        // reach the form through the window's user data.
        if (hwnd != nullptr) DestroyWindow(hwnd);
        delete Form1;
        Form1 = nullptr;
        return false;
    }
    return true;
}

TForm1::~TForm1() {
    if (font_ != nullptr) DeleteObject(font_);
}

// Returns false at the first control that has no field or cannot be created, leaving the earlier
// ones in place; Create then destroys the window and its children with it.
bool TForm1::CreateControls() {
    const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd_, GWLP_HINSTANCE));
    const roots::form::Form& layout = roots::form::MainWindow();
    int id = 0;
    for (const roots::form::Control& control : layout.controls) {
        ++id;
        HWND TForm1::*const field = FieldOf(control.name);
        if (field == nullptr) return false;
        const wchar_t* className = L"STATIC";
        DWORD style = WS_CHILD | WS_VISIBLE;
        DWORD exStyle = 0;
        switch (control.kind) {
            case roots::form::ControlKind::kLabel:
                style |= SS_LEFT;
                break;
            case roots::form::ControlKind::kResultArea:
                className = kResultAreaClassName;
                break;
            case roots::form::ControlKind::kEdit:
                className = L"EDIT";
                style |= WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
                exStyle = WS_EX_CLIENTEDGE;
                break;
            case roots::form::ControlKind::kButton:
                className = L"BUTTON";
                style |= WS_TABSTOP | BS_PUSHBUTTON;
                break;
        }
        const roots::form::Rect& rect = control.rect;
        const HWND child = CreateWindowExW(exStyle, className, roots::win32::Widen(control.text).c_str(), style,
                                           rect.left, rect.top, rect.width, rect.height, hwnd_,
                                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        if (child == nullptr) return false;
        this->*field = child;
        if (control.kind == roots::form::ControlKind::kEdit) {
            SendMessageW(child, EM_SETLIMITTEXT, 0, 0);  // no length limit
            // The original procedure must be stored before the new one is installed:
            // CoefficientBoxProc looks it up for every message, and SetWindowLongPtrW would
            // otherwise leave it with nothing to call.
            SetPropW(child, kOriginalProcProperty,
                     reinterpret_cast<HANDLE>(GetWindowLongPtrW(child, GWLP_WNDPROC)));
            SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CoefficientBoxProc));
        }
    }
    for (const HWND TForm1::*field : {&TForm1::Label1, &TForm1::Label2, &TForm1::Label3, &TForm1::Label4,
                                      &TForm1::Edit1, &TForm1::Edit2, &TForm1::Edit3, &TForm1::Button1,
                                      &TForm1::Button2}) {
        if (this->*field == nullptr) return false;  // a layout without one of the fields
    }
    // Comes last because it sends the font to every control and moves each one, so all the handles
    // must be set.
    ApplyWindowFont();
    return true;
}

HWND TForm1::ControlNamed(std::string_view name) const {
    HWND TForm1::*const field = FieldOf(name);
    return field != nullptr ? this->*field : nullptr;
}

// The reverse of ControlNamed. Any handle that is not one of the nine fields gives the form's
// class name.
std::string_view TForm1::NameOf(HWND control) const {
    for (const Field& field : kFields) {
        if (this->*field.field == control) return field.name;
    }
    return roots::form::MainWindow().className;  // the window itself
}

HWND TForm1::FirstInTabOrder() const { return ControlNamed(roots::form::TabOrder(roots::form::MainWindow()).front()->name); }

void TForm1::ApplyWindowFont() {
    // The font's height follows the display's dots per inch; if the digit "0"
    // then measures other than the designed 24 pixels, every control and the
    // window's outer size scale by that ratio, so that no control is cut off.
    const roots::form::Form& layout = roots::form::MainWindow();
    const HDC screen = GetDC(nullptr);
    const int dotsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
    const int pixels = roots::form::ScaledFontPixels(layout.font, dotsPerInch);
    // The negative height asks for a character height of that many pixels; a positive one would
    // mean the cell height, which includes the internal leading, and give smaller letters.
    font_ = CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, kFontFace);
    const HGDIOBJ old = SelectObject(screen, font_);
    SIZE digit{};
    GetTextExtentPoint32W(screen, L"0", 1, &digit);
    const int measured = static_cast<int>(digit.cy);
    for (const roots::form::Control& control : layout.controls) {
        const HWND child = ControlNamed(control.name);
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        roots::form::Rect rect = roots::form::ScaledControlRect(layout, control, measured);
        if (control.kind == roots::form::ControlKind::kLabel) {
            // The caption labels are sized to their text.
            const std::wstring text = roots::win32::Widen(control.text);
            SIZE extent{};
            GetTextExtentPoint32W(screen, text.c_str(), static_cast<int>(text.size()), &extent);
            rect.width = static_cast<int>(extent.cx);
            rect.height = measured;
        }
        MoveWindow(child, rect.left, rect.top, rect.width, rect.height, FALSE);
    }
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    // At the designed height the size given in Create already fits. Otherwise only the size
    // changes: SWP_NOMOVE makes Windows ignore the two zeros.
    if (measured != layout.font.textHeight) {
        const roots::form::Rect outer = roots::form::ScaledOuterRect(layout, measured);
        SetWindowPos(hwnd_, nullptr, 0, 0, outer.width, outer.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// When started minimized, the window is not shown here and no control gets the focus; the first
// one in tab order is remembered instead, for RestoreWithApplication to use. Any other state than
// maximized is shown as normal.
void TForm1::ShowInitially(int showState) {
    if (showState == SW_SHOWMINNOACTIVE) {
        focusedControl_ = FirstInTabOrder();
        roots::win32::MinimizeApplication();
        return;
    }
    ShowWindow(hwnd_, showState == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    SetForegroundWindow(hwnd_);
    SetActiveWindow(hwnd_);
    SetFocus(FirstInTabOrder());
}

void TForm1::RestoreWithApplication() {
    ShowWindow(hwnd_, SW_SHOW);
    SetActiveWindow(hwnd_);
    SetFocus(focusedControl_ != nullptr ? focusedControl_ : FirstInTabOrder());
}

// True means the key has been dealt with and needs no further handling; false leaves it to the
// control. Keys pressed with Alt usually arrive as WM_SYSKEYDOWN and so are not taken here.
bool TForm1::HandleDialogKey(const MSG& message) {
    if (message.message != WM_KEYDOWN) return false;
    if (message.hwnd != hwnd_ && GetParent(message.hwnd) != hwnd_) return false;
    const roots::form::Control* focused = roots::form::FindControl(roots::form::MainWindow(), NameOf(message.hwnd));
    const roots::form::ControlKind kind = focused != nullptr ? focused->kind : roots::form::ControlKind::kLabel;
    const roots::form::KeyAction action = roots::form::KeyActionAt(kind, KeyOf(message.wParam), ModifiersDown());
    switch (action) {
        case roots::form::KeyAction::kFocusNext:
        case roots::form::KeyAction::kFocusPrevious: {
            const bool backward = action == roots::form::KeyAction::kFocusPrevious;
            // The focus arrives without the clicking property, so a box reached this way is
            // treated as focused from the keyboard.
            SetFocus(ControlNamed(roots::form::NextInTabOrder(roots::form::MainWindow(), NameOf(message.hwnd), backward).name));
            return true;
        }
        case roots::form::KeyAction::kClick:
            // BM_CLICK makes the button notify its parent with BN_CLICKED, so the keyboard takes
            // the same path through Handle as the mouse.
            SendMessageW(message.hwnd, BM_CLICK, 0, 0);
            return true;
        case roots::form::KeyAction::kNothing:
            return true;
        case roots::form::KeyAction::kControlsOwn:
            break;
    }
    return false;
}

void TForm1::proc007(HWND /*sender*/) {
    const std::string a = roots::win32::Narrow(roots::win32::WindowText(Edit1));
    const std::string b = roots::win32::Narrow(roots::win32::WindowText(Edit2));
    const std::string c = roots::win32::Narrow(roots::win32::WindowText(Edit3));
    const roots::Outcome outcome = roots::SolveQuadratic(Values, a, b, c, roots::DecimalSeparator());
    // An error ends the handler here, before the result area is touched.
    roots::form::RaiseIfError(outcome);
    // Reaches ResultAreaProc as WM_SETTEXT, which repaints only if the text differs from the one
    // shown.
    SetWindowTextW(Label4, roots::win32::Widen(outcome.text).c_str());
}

void TForm1::Button2Click(HWND /*sender*/) { SendMessageW(Form1->Handle(), WM_CLOSE, 0, 0); }

LRESULT CALLBACK TForm1::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Some messages arrive before WM_NCCREATE, when the user data is still zero and there is no
    // form to handle them.
    if (form == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    return roots::win32::Guarded([&] { return form->Handle(message, wParam, lParam); });
}

LRESULT TForm1::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED) {
                const HWND sender = reinterpret_cast<HWND>(lParam);
                // A command from a menu or accelerator has a null lParam; the null test keeps it
                // from matching a button field that is not yet set.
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
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        }
        case WM_ACTIVATE:
            // Back to the control that had the focus when the window was left.
            if (LOWORD(wParam) == WA_INACTIVE) {
                const HWND focused = GetFocus();
                // Only a direct child is remembered, so a focus on the window itself or elsewhere
                // does not replace the last control.
                if (focused != nullptr && GetParent(focused) == hwnd_) focusedControl_ = focused;
            } else if (!IsIconic(hwnd_)) {
                SetFocus(focusedControl_ != nullptr ? focusedControl_ : FirstInTabOrder());
            }
            // DefWindowProcW would set the focus to the window itself on activation, undoing the
            // choice above.
            return 0;
        case WM_SYSCOMMAND:
            // Minimizing the window minimizes the application.
            if ((wParam & 0xFFF0) == SC_MINIMIZE) {
                // The system uses the low four bits of wParam, hence the mask: 0xF022 counts as
                // SC_MINIMIZE, 0xF020. The focus is noted before minimizing can move it.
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
            // Returning here keeps the message from DefWindowProcW, which would destroy the window
            // at once.
            return 0;
        case WM_QUERYENDSESSION:
            return TRUE;
        default:
            break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}
