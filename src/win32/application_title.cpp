/*
 * Derives the title by passing the shared form rule a backslash separator and an in-place
 * lower-casing step.
 */
#include "win32/application_title.h"

#include "form/rules.h"
#include "win32/text.h"

#include <windows.h>

namespace roots::win32 {

std::wstring ApplicationTitleFromPath(std::wstring_view path) {
    const std::u16string title = form::ApplicationTitleFromPath(AsUtf16(path), u'\\', [](std::u16string& rest) {
        // The system's locale-aware lower-casing, as for any text the user sees.
        CharLowerBuffW(reinterpret_cast<wchar_t*>(rest.data()), static_cast<DWORD>(rest.size()));
    });
    return std::wstring(AsWide(title));
}

std::wstring ApplicationTitle() {
    wchar_t path[256] = {};
    // The length excludes the terminator: 0 on failure, giving an empty path, and 256 when the
    // path is cut.
    const DWORD length = GetModuleFileNameW(nullptr, path, 256);
    return ApplicationTitleFromPath({path, length});
}

}  // namespace roots::win32
