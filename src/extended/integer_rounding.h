// The roundings of the coefficient conversion in 64-bit integers: the same as
// the unit's operations under round to nearest with a 64-bit significand,
// without touching the unit. The unit's x87 backend pays tens of nanoseconds
// for clearing the "inexact" it raises; integers raise nothing. The digits
// themselves are read in numtext/decimal_digits.h.
//
// They need 128-bit integers (64-bit processors); without them every text
// goes through the unit. They cover positive normal values away from the ends
// of the range; everything else (a result or step that would be denormal or
// overflow) is left to the unit, which is the reference: a differential test
// compares the two on more than 10^7 texts.
//
//   Divide(15, 10)                  -> 1.5 (0x3FFF C000000000000000)
//   Multiply(Multiply(1, 10^12), 10^288) -> the unit's 1e300, one unit
//                                          below the nearest extended value
//   ScaleFast(1e-8, 10^4928, divide)     -> false: denormal, the unit decides
#pragma once

#include "extended/significand.h"

#include <bit>
#include <cstdint>

namespace roots {

// A positive normal extended value: significand × 2^(exponent − 63), the
// significand's top bit set, the exponent unbiased.
using NormalExtended = significand::Normalised;

#ifdef __SIZEOF_INT128__

// The rounding operations, each one rounding to nearest with ties to even
// on a 64-bit significand; exponents are not bounded here. Inline, like the
// path itself: it runs for every coefficient text, and a call costs about as
// much as the work for a short one.
namespace integer_rounding {

__extension__ typedef unsigned __int128 U128;

// Exponents of normal extended values are -16382 .. 16383. The path stays a
// step away from both ends, so that neither denormal rounding nor overflow
// can be at stake.
inline constexpr std::int32_t kMinExponent = -16381;
inline constexpr std::int32_t kMaxExponent = 16382;

inline int BitLength(U128 u) {
    const auto high = static_cast<std::uint64_t>(u >> 64);
    if (high != 0) return 128 - std::countl_zero(high);
    return 64 - std::countl_zero(static_cast<std::uint64_t>(u));
}

// u × 2^scale (u not zero) rounded to a 64-bit significand.
inline NormalExtended Round(U128 u, std::int32_t scale) {
    const int length = BitLength(u);
    if (length <= 64) {
        return {static_cast<std::uint64_t>(u) << (64 - length), scale + length - 1};
    }
    // 1 to 64 bits rounded off: the rest, moved up to the top of 64 bits, is
    // exact.
    const int shift = length - 64;
    const auto kept = static_cast<std::uint64_t>(u >> shift);
    const auto rest = static_cast<std::uint64_t>((u << (128 - shift)) >> 64);
    return significand::RoundToNearestEven({kept, scale + length - 1}, rest);
}

// (high:low) / divisor, with high < divisor: the quotient fits 64 bits.
inline std::uint64_t Divide128(std::uint64_t high, std::uint64_t low, std::uint64_t divisor, std::uint64_t& remainder) {
#if defined(__x86_64__)
    std::uint64_t quotient;
    asm("divq %4" : "=a"(quotient), "=d"(remainder) : "a"(low), "d"(high), "rm"(divisor) : "cc");
    return quotient;
#else
    const U128 numerator = (U128{high} << 64) | low;
    remainder = static_cast<std::uint64_t>(numerator % divisor);
    return static_cast<std::uint64_t>(numerator / divisor);
#endif
}

inline bool InRange(NormalExtended v) { return v.exponent >= kMinExponent && v.exponent <= kMaxExponent; }


inline NormalExtended Multiply(NormalExtended a, NormalExtended b) {
    // The product of two significands has 127 or 128 bits: 63 or 64 of them
    // are rounded off.
    const U128 product = U128{a.significand} * b.significand;
    const significand::SplitProduct split =
        significand::SplitSignificandProduct(static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product));
    return significand::RoundToNearestEven({split.kept, a.exponent + b.exponent + split.exponentCarry}, split.rest);
}

inline NormalExtended Divide(NormalExtended a, NormalExtended b) {
    // The quotient of the significands, scaled to have its top bit at bit 63:
    // by 2^63 when a's significand is the larger, else by 2^64.
    const bool aLarger = a.significand >= b.significand;
    const std::uint64_t high = aLarger ? a.significand >> 1 : a.significand;
    const std::uint64_t low = aLarger ? a.significand << 63 : 0;
    std::uint64_t remainder = 0;
    const std::uint64_t quotient = Divide128(high, low, b.significand, remainder);
    const std::int32_t exponent = a.exponent - b.exponent - (aLarger ? 0 : 1);
    // The remainder against half the divisor decides. An exact half cannot
    // occur: it would make the divisor's odd part divide the dividend with an
    // odd quotient of 65 bits, more than a 64-bit dividend allows; the rule
    // is the same either way.
    return significand::RoundToNearestEven({quotient, exponent}, significand::RestOfQuotient(remainder, b.significand));
}

// ext(v × 10), in a few additions and shifts and without a branch: once the
// digits no longer count, a long text runs this step after step, and the
// rounding goes either way at random. For the significand s:
//   s < 0.8 × 2^64: 10s has 67 bits and 3 are rounded off. The kept part is
//     floor(10s / 8) = s + floor(s / 4), the bits rounded off are
//     2 × (s mod 4): up when s mod 4 = 3, or at the tie (s mod 4 = 2) when
//     the kept part is odd (bit 2 of s): s mod 8 one of 3, 6, 7.
//   s ≥ 0.8 × 2^64: 68 bits, 4 rounded off. With s = 8q + r the kept part is
//     5q + floor(5r / 8), the bits rounded off are 2 × (5r mod 8): up for
//     r = 1, 3, 6, and at the tie (r = 4) when q is odd (bit 3 of s); what is
//     added to 5q, for each s mod 16, is a nibble of kLongAdd.
// Neither carries out of 64 bits: the first is all ones only for
// s = 0xCCCCCCCCCCCCCCCC, which is not rounded up, the second stays below
// 0.625 × 2^64.
inline NormalExtended TimesTen(NormalExtended v) {
    constexpr std::uint64_t kShortUp = 0xC8;  // bits 3, 6, 7
    constexpr std::uint64_t kLongAdd = 0x4433211044322110;
    const std::uint64_t s = v.significand;
    const bool longer = s >= 0xCCCCCCCCCCCCCCCDULL;
    const std::uint64_t shorter = s + (s >> 2) + ((kShortUp >> (s & 7)) & 1);
    const std::uint64_t longerOne = 5 * (s >> 3) + ((kLongAdd >> (4 * (s & 15))) & 15);
    return {longer ? longerOne : shorter, v.exponent + (longer ? 4 : 3)};
}

// From 2^65 on, v × 10 is at least 2^68: a unit in its last place is 32 or
// more, and a digit, below half of it, changes nothing.
inline constexpr std::int32_t kDigitsIgnoredFrom = 65;

// ext(ext(v × 10) + digit), for an integer v of at least 2^60.
inline NormalExtended MultiplyByTenAdd(NormalExtended v, unsigned digit) {
    const NormalExtended times10 = TimesTen(v);
    // v is an integer, so is v × 10 rounded. From 2^68 on the digit changes
    // nothing (see kDigitsIgnoredFrom); below, the sum is exact in 128 bits
    // and rounded once.
    const std::int32_t scale = times10.exponent - 63;
    if (scale >= 5) return times10;
    const U128 integer = scale >= 0 ? U128{times10.significand} << scale : U128{times10.significand >> -scale};
    return Round(integer + digit, 0);
}

}  // namespace integer_rounding

// v multiplied (or, with divide, divided) by factor, a positive normal value:
// false when the result comes near either end of the exponent range (the unit
// decides: it may be denormal or overflow).
inline bool ScaleFast(NormalExtended& v, NormalExtended factor, bool divide) {
    v = divide ? integer_rounding::Divide(v, factor) : integer_rounding::Multiply(v, factor);
    return integer_rounding::InRange(v);
}

#else

// Without 128-bit integers (32-bit processors) every text goes through the
// unit.
inline bool ScaleFast(NormalExtended&, NormalExtended, bool) { return false; }

#endif  // __SIZEOF_INT128__

}  // namespace roots
