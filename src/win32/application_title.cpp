/*
 * Turns the executable's path into a title by narrowing a view of it step by step, copying only
 * the remaining name to lower-case it in place.
 */
#include "win32/application_title.h"

#include <windows.h>

namespace roots::win32 {

std::wstring ApplicationTitleFromPath(std::wstring_view path) {
    const std::size_t slash = path.rfind(L'\\');
    std::wstring_view name = slash == std::wstring_view::npos ? path : path.substr(slash + 1);
    // With no dot, find returns npos and substr keeps the whole name.
    name = name.substr(0, name.find(L'.'));
    name = name.substr(0, name.find(L'\0'));
    std::wstring title(name);
    // The system's locale-aware lower-casing, as for any text the user sees.
    if (title.size() > 1) CharLowerBuffW(title.data() + 1, static_cast<DWORD>(title.size() - 1));
    return title;
}

std::wstring ApplicationTitle() {
    wchar_t path[256] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, 256);
    return ApplicationTitleFromPath({path, length});
}

}  // namespace roots::win32
