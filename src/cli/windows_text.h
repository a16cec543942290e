// Windows only: its arguments and its console speak UTF-16, roots-cli UTF-8.
//   Utf8FromUtf16(L"\u00bd") -> "\xc2\xbd"; a lone surrogate becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace roots::cli {

std::string Utf8FromUtf16(std::wstring_view utf16);
// Each maximal part of an ill-formed sequence becomes one U+FFFD.
std::wstring Utf16FromUtf8(std::string_view utf8);

}  // namespace roots::cli
