// Number display: a double, widened exactly to extended, as general notation
// with at most 15 significant digits, plain from 0.0001 up to 999999999999999 and scientific
// otherwise, with the given decimal separator and no thousands separator.
//
// The digits come from a fixed procedure: |v| is scaled to an integer of 18
// digits, which is cut to 15 with the 16th digit deciding. For a few doubles
// this differs from the correctly rounded 15-digit decimal:
//
//   88                    -> "88"          -0.3096  -> "-0.3096"
//   0.00001234            -> "1.234E-5"    1e15     -> "1E15"
//   sqrt(2)               -> "1.4142135623731"
//   1.468421896543305e-11 -> "1.46842189654331E-11" (correct rounding: ...330)
//   +inf, -inf, NaN       -> "INF", "-INF", "NAN"
//
// Uses the control word in force (the arithmetic mode) without changing it.
#pragma once

#include "extended/extended.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace roots {

// value = 0.d1d2d3... × 10^exponent, with at most 15 digits and no trailing
// zeros; for zero the digits are empty and the exponent is 0.
struct DecimalForm {
    static constexpr std::int16_t kInfinity = 32767;
    static constexpr std::int16_t kNaN = -32768;

    std::int16_t exponent = 0;
    bool negative = false;
    std::uint8_t digitCount = 0;
    char digits[15] = {};
};

// The decomposition of d, widened exactly to extended; the base-2 exponent
// comes from the double's bits.
DecimalForm DecomposeForDisplay(double d);

// The decimal exponent of the values with base-2 exponent e2 (those in
// [2^e2, 2^(e2+1))), estimated as floor(e2 · 0.301025390625) + 1, with
// 19728 / 2^16 for log10(2); the shift of a negative product rounds towards
// minus infinity. Over the extended range it is within one of the exponent
// of every such value: the decomposition scales again when it is one too
// high and divides by ten when it is one too low.
inline int EstimateDecimalExponent(int e2) { return ((e2 * 19728) >> 16) + 1; }

// Longest text: sign, 15 digits, separator, "E", "-", 4 exponent digits.
inline constexpr std::size_t kMaxDisplayTextLength = 23;

// Writes the text of form into out (room for kMaxDisplayTextLength) and
// returns its length.
std::size_t LayOutDisplayText(const DecimalForm& form, char separator, char* out);

// The text of d: DecomposeForDisplay and LayOutDisplayText in one.
std::string NumberToDisplayText(double d, char separator);

}  // namespace roots
