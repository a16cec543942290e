// The rules every edition of the window follows, apart from the layout table:
// how the window scales to the display, which focus selects a box's text, what
// a key does at a control, and the application title.
#pragma once

#include "form/form.h"

#include <functional>
#include <string>
#include <string_view>

namespace roots::form {

// ---- Scaling. First the font: its designed height times the display's dots
// per inch over the designed 96, rounded to the nearest pixel. Then, if the
// digit "0" in that font measures other than the designed 24, every rectangle
// scales by measured/24: left and top scale, and width and height become the
// scaled right and bottom edges less the scaled left and top (halves away
// from zero). The window's outer size scales the same way, so that the
// scaled controls stay whole inside it; its position on the screen stays.
//   ScaledFontPixels(font, 144)                    -> 30
//   ScaledRect({312, 176, 113, 25}, 36, 24)        -> {468, 264, 170, 38}
//   ScaledOuterRect(MainWindow(), 36)              -> {297, 143, 753, 569}

// value * numerator / denominator, rounded to the nearest integer, halves away from zero.
int MulDivRounded(int value, int numerator, int denominator);

int ScaledFontPixels(const FontDescription& font, int dotsPerInch);

Rect ScaledRect(const Rect& designed, int measuredTextHeight, int designedTextHeight);

// A control's rectangle in a window whose font measures measuredTextHeight.
Rect ScaledControlRect(const Form& form, const Control& control, int measuredTextHeight);

// The window's screen position (unscaled) and its outer size (scaled).
Rect ScaledOuterRect(const Form& form, int measuredTextHeight);

// ---- AutoSelect: a box that gets the focus by any means but a click of the
// mouse into it selects its whole text, so that typing replaces it. A press
// in a box that ends outside it (a drag) is still a click; the next focus by
// keyboard selects again.
enum class FocusCause { kMouseClick, kKeyboard, kWindowActivated, kProgram };

constexpr bool SelectsAllOnFocus(FocusCause cause) { return cause != FocusCause::kMouseClick; }

// ---- Keys, at the control that has the focus. Tab and Shift+Tab go round
// the tab order (with Ctrl or Alt they are left to the system); Enter with
// no Shift, Ctrl or Alt and Space click a focused button; Enter anywhere
// else and Esc everywhere do nothing (neither button is the default or the
// cancel one); every other key is the control's own.
enum class Key { kTab, kEnter, kSpace, kEscape, kOther };

struct Modifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
};

enum class KeyAction {
    kControlsOwn,     // the control handles it as it always does
    kFocusNext,
    kFocusPrevious,
    kClick,           // the focused button's click
    kNothing,         // swallowed
};

KeyAction KeyActionAt(ControlKind focused, Key key, Modifiers modifiers);

// ---- The application title: the executable's file name after the last
// separator, cut at its first "." (and at a NUL), every character after the
// first lower-cased by the platform's own rule (lowerCase, in place). A
// surrogate pair at the start counts as one character.
//   "D:\\Work\\ROOTS.EXE", '\\'  -> "Roots"
//   "/home/u/calc.old.bin", '/' -> "calc"
//   "/tmp/.hidden", '/'         -> ""
std::u16string ApplicationTitleFromPath(std::u16string_view path, char16_t separator,
                                        const std::function<void(std::u16string&)>& lowerCase);

}  // namespace roots::form
