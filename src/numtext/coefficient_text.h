// Coefficient text conversion: the text of one coefficient box to an extended
// value. Not a correctly rounded reader: the value is the result of one
// rounded multiplication by 10 and one rounded addition per digit, then the
// power-of-ten scaling, so that every caller gets the same bits.
//
// Syntax, byte by byte: spaces; an optional sign; digits, optionally followed
// by the separator and digits (at least one digit or the separator); an
// optional exponent ("E" or "e", an optional sign, digits taken while the
// value so far is below 500); spaces; the end.
//
//   "  1,5  " (separator ',') -> 1.5
//   ","                       -> +0        "-0"    -> -0
//   "1e"                      -> 1         "1e500" -> ext(10^500)
//   "1e5000"                  -> rejected (a digit is left after 500)
//   "1e4933"                  -> rejected (overflow)
//   "123456789012345678901234567890" -> one unit below the nearest extended
#pragma once

#include "extended/extended.h"

#include <optional>
#include <string_view>

namespace roots {

// The value of text, or nothing when the text is rejected (the caller reports
// that as a conversion error). Raises no condition and leaves the caller's
// control word in force, and returns with the status clear, whatever the
// caller left in it. Most texts are converted in integer arithmetic
// (numtext/decimal_digits.h), which computes nothing on the unit; the
// rest go through the unit under a control word of their own (all conditions
// masked, 64-bit significand, round to nearest even), which returns with the
// caller's control word restored.
std::optional<Extended> CoefficientTextToNumber(std::string_view text, char separator);

// Whether byte may be the decimal separator: a visible character that the
// syntax above does not already use, so that no text reads two ways. Digits,
// "E", "e", "+", "-", the blank, tab, CR, LF and the other control bytes are
// refused; every other visible ASCII character and every byte 80..ff (a
// character of a single-byte code page) is allowed.
//
//   ',' '.' '#' 0xB7 -> allowed      'E' '5' ' ' '\t' -> refused
bool IsAllowedSeparator(unsigned char byte);

namespace detail {
// The same conversion through the unit alone: the reference that the integer
// path is tested against.
std::optional<Extended> CoefficientTextToNumberByUnit(std::string_view text, char separator);
}  // namespace detail

}  // namespace roots
