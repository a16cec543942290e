/*
 * Converts text with pairs of system calls: the first measures, the second fills a string of that
 * size.
 */
#include "win32/text.h"

#include <windows.h>

#include <climits>

namespace roots::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring Widen(std::string_view utf8) {
    // The system call fails on a length of 0 and takes the length as an int.
    if (utf8.empty() || utf8.size() > INT_MAX) return {};
    const int length = static_cast<int>(utf8.size());
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), size);
    return wide;
}

std::string Narrow(std::wstring_view utf16) {
    // One UTF-16 unit needs at most 3 bytes of UTF-8, so the size fits an int.
    if (utf16.empty() || utf16.size() > INT_MAX / 3) return {};
    const int length = static_cast<int>(utf16.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, narrow.data(), size, nullptr, nullptr);
    return narrow;
}

std::wstring WindowText(void* window) {
    const HWND hwnd = static_cast<HWND>(window);
    // The extra place is for the terminating null, which the resize cuts off again.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

}  // namespace roots::win32
