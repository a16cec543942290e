#include "cli/windows_text.h"

#include "unicode/utf8.h"

namespace roots::cli {

// wchar_t is 16 bits on Windows: the UTF-16 of the program's decoder.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::string Utf8FromUtf16(std::wstring_view utf16) {
    return utf8::Utf16ToUtf8({reinterpret_cast<const char16_t*>(utf16.data()), utf16.size()});
}

std::wstring Utf16FromUtf8(std::string_view utf8) {
    const std::u16string utf16 = utf8::DecodeToUtf16(utf8);
    return {reinterpret_cast<const wchar_t*>(utf16.data()), utf16.size()};
}

}  // namespace roots::cli
