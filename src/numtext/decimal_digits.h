// The digits of a coefficient's mantissa accumulated in 64-bit integers, as
// the unit accumulates them: v = ext(ext(v × 10) + digit), each step rounded
// to a 64-bit significand, to nearest, ties to even (the roundings are
// extended/integer_rounding.h's). Most texts have at most kExactDigits
// digits, whose integer is exact and only normalised.
//
//   digits "15"                               -> 15 (0x4002 F000000000000000)
//   digits "123456789012345678901234567890"   -> 0x405F C77487FB61B9F076
//   "1" and 5000 zeros more                   -> false: it overflows, the unit decides
#pragma once

#include "extended/integer_rounding.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace roots {

// 19 decimal digits always fit 64 bits.
inline constexpr std::size_t kExactDigits = 19;

#ifdef __SIZEOF_INT128__

// The digits past the first kExactDigits, whose value is `exact`: the rest of
// DigitsToNormalFast, for long mantissas.
inline bool AccumulateLongDigits(std::string_view integerDigits, std::string_view fractionDigits, std::uint64_t exact,
                                 NormalExtended& v) {
    const std::size_t integerCount = integerDigits.size();
    const std::size_t count = integerCount + fractionDigits.size();
    const auto digit = [&](std::size_t i) {
        return static_cast<unsigned>((i < integerCount ? integerDigits[i] : fractionDigits[i - integerCount]) - '0');
    };
    // Exact while the integer fits 64 bits: more than 19 digits only after
    // leading zeros.
    std::size_t i = kExactDigits;
    while (i < count && exact <= (UINT64_MAX - digit(i)) / 10) exact = exact * 10 + digit(i++);
    if (exact == 0) {
        v = {0, 0};
        return true;
    }
    v = integer_rounding::Round(exact, 0);
    // Then rounded digit by digit while a digit can still count; after that
    // only the number of digits left matters.
    for (; i < count && v.exponent < integer_rounding::kDigitsIgnoredFrom; ++i) {
        v = integer_rounding::MultiplyByTenAdd(v, digit(i));
    }
    // Each step multiplies by nearly 10: 5000 more overflow whatever v is, and
    // fewer cannot make the exponent wrap round before the check at the end.
    if (count - i > 5000) return false;
    for (; i < count; ++i) v = integer_rounding::TimesTen(v);
    return v.exponent <= integer_rounding::kMaxExponent;
}

// The digits integerDigits followed by fractionDigits (both of "0".."9"
// only) accumulated as v = ext(ext(v × 10) + digit): what the unit computes
// under round to nearest with a 64-bit significand. `leading` is the value of
// the first kExactDigits of them (all, when there are fewer), which the
// caller reads as it parses. Zero gives a significand of 0. False when the
// value comes near the top of the exponent range (the unit decides: it
// overflows).
[[gnu::always_inline]] inline bool DigitsToNormalFast(std::string_view integerDigits, std::string_view fractionDigits,
                                                      std::uint64_t leading, NormalExtended& v) {
    if (integerDigits.size() + fractionDigits.size() > kExactDigits)
        return AccumulateLongDigits(integerDigits, fractionDigits, leading, v);
    // Most texts: the digits are exact, and the integer only normalised.
    if (leading == 0) {
        v = {0, 0};
        return true;
    }
    const int zeros = std::countl_zero(leading);
    v = {leading << zeros, 63 - zeros};
    return true;
}

#else

// Without 128-bit integers (32-bit processors) every text goes through the
// unit.
inline bool DigitsToNormalFast(std::string_view, std::string_view, std::uint64_t, NormalExtended&) { return false; }

#endif  // __SIZEOF_INT128__

}  // namespace roots
