/*
 * Converts between UTF-8 and wide strings through the shared decoder, and reads window texts.
 */
#include "win32/text.h"

#include "unicode/utf8.h"

#include <windows.h>

namespace roots::win32 {

// AsWide and AsUtf16 only cast pointers, so both types must have the same size.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring Widen(std::string_view text) { return std::wstring(AsWide(utf8::DecodeToUtf16(text))); }

std::string Narrow(std::wstring_view text) { return utf8::Utf16ToUtf8(AsUtf16(text)); }

std::wstring WindowText(void* window) {
    const HWND hwnd = static_cast<HWND>(window);
    // GetWindowTextW counts the terminator in its limit, hence the extra character: "abc" needs 4,
    // then the resize leaves 3.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

}  // namespace roots::win32
