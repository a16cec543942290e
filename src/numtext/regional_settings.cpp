#include "numtext/regional_settings.h"

#include <langinfo.h>
#include <locale.h>

namespace roots {
namespace {
char currentSeparator = kDefaultDecimalSeparator;
}  // namespace

char DecimalSeparator() { return currentSeparator; }

void SetDecimalSeparator(char separator) { currentSeparator = separator; }

char DecimalSeparatorFromEntry(std::string_view entry) {
    return entry.size() == 1 ? entry.front() : kDefaultDecimalSeparator;
}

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

}  // namespace roots
