/*
 * Computes scaled sizes, key actions and the title from the arguments alone, keeping no state
 * between calls. Scaling rests on MulDivRounded: the font uses it directly, rectangles through
 * ScaledRect, one edge at a time.
 */
#include "form/rules.h"

namespace roots::form {

int MulDivRounded(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    // Division truncates toward zero, so half the denominator, which must be positive, first
    // pushes the product away from zero: 20 * 144 / 96 becomes (2880 + 48) / 96 = 30.
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

int ScaledFontPixels(const FontDescription& font, int dotsPerInch) {
    return MulDivRounded(font.pixels, dotsPerInch, font.dotsPerInch);
}

Rect ScaledRect(const Rect& designed, int measuredTextHeight, int designedTextHeight) {
    const auto scale = [&](int value) { return MulDivRounded(value, measuredTextHeight, designedTextHeight); };
    const int left = scale(designed.left);
    const int top = scale(designed.top);
    // Subtracting rounded edges keeps touching rectangles touching. At 36/24, left 1 and width 1
    // give 2 and 3 - 2 = 1; the width scaled alone would be 2.
    return {left, top, scale(designed.right()) - left, scale(designed.bottom()) - top};
}

Rect ScaledControlRect(const Form& form, const Control& control, int measuredTextHeight) {
    return ScaledRect(control.rect, measuredTextHeight, form.font.textHeight);
}

Rect ScaledOuterRect(const Form& form, int measuredTextHeight) {
    // Measured from 0, the size does not depend on the screen position: at 36/24 height 379 gives
    // 569, but from top 143 it would give 783 - 215 = 568.
    const Rect size = ScaledRect({0, 0, form.outer.width, form.outer.height}, measuredTextHeight, form.font.textHeight);
    return {form.outer.left, form.outer.top, size.width, size.height};
}

KeyAction KeyActionAt(ControlKind focused, Key key, Modifiers modifiers) {
    switch (key) {
        case Key::kTab:
            if (modifiers.control || modifiers.alt) return KeyAction::kControlsOwn;
            return modifiers.shift ? KeyAction::kFocusPrevious : KeyAction::kFocusNext;
        case Key::kEnter:
            if (focused == ControlKind::kButton && !modifiers.shift && !modifiers.control && !modifiers.alt) {
                return KeyAction::kClick;
            }
            return KeyAction::kNothing;
        case Key::kSpace:
            return focused == ControlKind::kButton ? KeyAction::kClick : KeyAction::kControlsOwn;
        case Key::kEscape:
            return KeyAction::kNothing;
        case Key::kOther:
            break;
    }
    return KeyAction::kControlsOwn;
}

std::u16string ApplicationTitleFromPath(std::u16string_view path, char16_t separator,
                                        const std::function<void(std::u16string&)>& lowerCase) {
    const std::size_t slash = path.rfind(separator);
    std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
    // Without a match find returns npos, and substr keeps the whole name.
    name = name.substr(0, name.find(u'.'));
    name = name.substr(0, name.find(u'\0'));
    // Must precede name[0] and substr(first), which need at least one character.
    if (name.empty()) return {};
    const bool pair = name.size() > 1 && name[0] >= 0xD800 && name[0] <= 0xDBFF && name[1] >= 0xDC00 &&
                      name[1] <= 0xDFFF;
    const std::size_t first = pair ? 2 : 1;
    std::u16string rest(name.substr(first));
    if (!rest.empty()) lowerCase(rest);
    return std::u16string(name.substr(0, first)) + rest;
}

}  // namespace roots::form
