// The main window described once, as data: its caption, where it opens and
// how big it is, its nine controls (name, kind, rectangle, text), their tab
// order and which of them take the focus. The Qt window, the Win32 one and the
// web page are drawn from this table; none of them repeats a number of it.
// Positions and sizes are pixels at 96 dots per inch; texts are UTF-8.
//
//   FindControl(MainWindow(), "Edit2")->rect        -> {128, 88, 129, 32}
//   TakesFocus(ControlKind::kLabel)                 -> false
//   NextInTabOrder(MainWindow(), "Button2", false)  -> Edit1 (round again)
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace roots::form {

enum class ControlKind {
    kLabel,       // a caption, sized to its text
    kResultArea,  // Label4: fixed rectangle, word-wrapped, clipped
    kEdit,        // a coefficient box
    kButton,      // a push button
};

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    constexpr int right() const { return left + width; }
    constexpr int bottom() const { return top + height; }
    bool operator==(const Rect&) const = default;
};

struct Control {
    std::string_view name;     // the field it binds to: "Edit1"
    ControlKind kind;
    Rect rect;                 // in the client area
    std::string_view text;     // initial text
    int tabOrder = -1;         // -1: not in the tab order
    std::string_view onClick;  // a button's click handler: "proc007"
    std::string_view names;    // a caption: the box it names
};

struct FontDescription {
    std::string_view face;  // the designed face; each edition maps it to one it has
    int pixels;             // character height at dotsPerInch
    int dotsPerInch;        // of the display the layout was made on
    int textHeight;         // the height "0" measured there: the scaling's reference
};

struct Form {
    std::string_view className;  // "TForm1"
    std::string_view caption;    // the title bar's text
    Rect outer;                  // screen position and outer size, frame and title bar included
    FontDescription font;
    std::span<const Control> controls;  // in the order of creation
    std::string_view resultAreaName;    // Label4's name for assistive technology
};

// The one window of the program.
const Form& MainWindow();

// nullptr if the form has no control of that name.
const Control* FindControl(const Form& form, std::string_view name);

// Labels, the result area included, never take the focus: not by a click,
// not by Tab, not by their caption's box.
constexpr bool TakesFocus(ControlKind kind) { return kind == ControlKind::kEdit || kind == ControlKind::kButton; }

// The controls that Tab visits, in that order.
std::vector<const Control*> TabOrder(const Form& form);

// Where Tab (or Shift+Tab, backward) goes from the control named from; from
// a name not in the tab order (the window itself) Tab goes to the first and
// Shift+Tab to the last. The order wraps round and never leaves the window.
const Control& NextInTabOrder(const Form& form, std::string_view from, bool backward);

}  // namespace roots::form
