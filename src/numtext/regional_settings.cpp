#include "numtext/regional_settings.h"

#ifdef _WIN32
#include "unicode/utf8.h"

#include <windows.h>
#else
#include <langinfo.h>
#include <locale.h>
#endif

namespace roots {
namespace {
char currentSeparator = kDefaultDecimalSeparator;
}  // namespace

char DecimalSeparator() { return currentSeparator; }

void SetDecimalSeparator(char separator) { currentSeparator = separator; }

char DecimalSeparatorFromEntry(std::string_view entry) {
    return entry.size() == 1 ? entry.front() : kDefaultDecimalSeparator;
}

#ifdef _WIN32

namespace {

// The user's setting as the system keeps it. Wine caches GetLocaleInfoW's
// answer for the life of each process, so a change the user makes while the
// program runs would never be seen there; the registry value is always
// current, and GetLocaleInfoW answers where the user has none.
int UserDecimalEntry(wchar_t* entry, DWORD capacity) {
    DWORD bytes = capacity * sizeof(wchar_t);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\International", L"sDecimal", RRF_RT_REG_SZ, nullptr, entry,
                     &bytes) == ERROR_SUCCESS) {
        return static_cast<int>(bytes / sizeof(wchar_t));
    }
    return GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, entry, static_cast<int>(capacity));
}

}  // namespace

void ReadRegionalSettings() {
    // The entry is UTF-16; in the UTF-8 the conversions work on, only an
    // ASCII character is a single byte, as with the Linux locales.
    wchar_t entry[16] = {};
    const int length = UserDecimalEntry(entry, 16);  // with its terminating zero
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    const std::u16string_view utf16(reinterpret_cast<const char16_t*>(entry), length > 1 ? static_cast<std::size_t>(length - 1) : 0);
    SetDecimalSeparator(DecimalSeparatorFromEntry(utf8::Utf16ToUtf8(utf16)));
}

#else

void ReadRegionalSettings() {
    // An empty name asks for the locale the environment names, with the usual
    // precedence; the process's own locale (setlocale) is left alone.
    locale_t numeric = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (numeric == static_cast<locale_t>(nullptr)) {
        SetDecimalSeparator(kDefaultDecimalSeparator);
        return;
    }
    const char* entry = nl_langinfo_l(RADIXCHAR, numeric);
    SetDecimalSeparator(DecimalSeparatorFromEntry(entry != nullptr ? entry : ""));
    freelocale(numeric);
}

#endif

}  // namespace roots
