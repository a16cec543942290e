// The decimal separator: the one locale-dependent element of number input and
// output. Process-wide; set by ReadRegionalSettings() at start-up and again
// when the desktop reports a change of the regional settings. Conversions take
// it as a parameter, read once at their start.
#pragma once

#include <string_view>

namespace roots {

inline constexpr char kDefaultDecimalSeparator = '.';

// The current separator ('.' until the settings are read).
char DecimalSeparator();

// Replaces the separator; for the settings read and for tests.
void SetDecimalSeparator(char separator);

// The separator for a locale's decimal-point entry: the entry when it is a
// single byte, '.' otherwise (empty, or a character of several bytes).
//   ","  -> ','      "."  -> '.'      ""  -> '.'      "\u066B" -> '.'
char DecimalSeparatorFromEntry(std::string_view entry);

// Sets the separator from the user's regional settings. On Linux: the numeric
// locale the environment selects (LC_ALL, then LC_NUMERIC, then LANG); '.'
// when that locale is unknown. On Windows: the user's sDecimal, or
// GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL) where it has none.
// Both through DecimalSeparatorFromEntry, in UTF-8.
void ReadRegionalSettings();

}  // namespace roots
