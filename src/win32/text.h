// The core's texts are UTF-8, Windows' are UTF-16 (wchar_t is 16 bits there,
// the layout's char16_t).
#pragma once

#include <string>
#include <string_view>

namespace roots::win32 {

// Each maximal part of an ill-formed sequence becomes one U+FFFD (the core's
// texts are well-formed).
std::wstring Widen(std::string_view utf8);
// A lone surrogate becomes U+FFFD.
std::string Narrow(std::wstring_view utf16);

inline std::u16string_view AsUtf16(std::wstring_view text) {
    return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}
inline std::wstring_view AsWide(std::u16string_view text) {
    return {reinterpret_cast<const wchar_t*>(text.data()), text.size()};
}

// The text of a window (a control's text, a caption).
std::wstring WindowText(void* window);

}  // namespace roots::win32
