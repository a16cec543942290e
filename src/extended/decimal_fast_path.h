// The coefficient conversion's arithmetic in 64-bit integers: the same
// roundings as the unit's operations, without touching the unit. The digits
// are accumulated as v = ext(ext(v × 10) + digit), then v is multiplied or
// divided by up to three table entries, each step rounded to a 64-bit
// significand, to nearest, ties to even. The unit's x87 backend pays tens of
// nanoseconds for clearing the "inexact" it raises; integers raise nothing.
//
// The path needs 128-bit integers (64-bit processors); without them every text
// goes through the unit. It covers positive normal results away from the ends
// of the range;
// everything else (a result or step that would be denormal or overflow) is
// left to the unit, which is the reference: a differential test compares the
// two on more than 10^7 texts.
//
//   digits "15", ÷ 10                     -> 1.5 (0x3FFF C000000000000000)
//   digits "1", × 10^12, × 10^288         -> the unit's 1e300, one unit below
//                                            the nearest extended value
//   digits "123456789012345678901234567890" -> 0x405F C77487FB61B9F076
//   digits "1", ÷ 10^8, ÷ 10^4928 (denormal) -> no result: the unit decides
#pragma once

#include "extended/extended.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

namespace roots {

// A positive normal extended value: significand × 2^(exponent − 63), the
// significand's top bit set.
struct NormalExtended {
    std::uint64_t significand;
    std::int32_t exponent;
};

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
    const int shift = length - 64;
    auto significand = static_cast<std::uint64_t>(u >> shift);
    const U128 rest = u & ((U128{1} << shift) - 1);
    const U128 half = U128{1} << (shift - 1);
    std::int32_t exponent = scale + length - 1;
    if (rest > half || (rest == half && (significand & 1) != 0)) {
        if (++significand == 0) {  // carried out of the 64 bits: 2^64
            significand = 0x8000000000000000ULL;
            ++exponent;
        }
    }
    return {significand, exponent};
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
    const auto high = static_cast<std::uint64_t>(product >> 64);
    const auto low = static_cast<std::uint64_t>(product);
    std::int32_t exponent = a.exponent + b.exponent;
    std::uint64_t significand;
    std::uint64_t rest;
    std::uint64_t half;
    if ((high >> 63) != 0) {
        significand = high;
        rest = low;
        half = 1ULL << 63;
        ++exponent;
    } else {
        significand = (high << 1) | (low >> 63);
        rest = low & ~(1ULL << 63);
        half = 1ULL << 62;
    }
    if (rest > half || (rest == half && (significand & 1) != 0)) {
        if (++significand == 0) {
            significand = 0x8000000000000000ULL;
            ++exponent;
        }
    }
    return {significand, exponent};
}

inline NormalExtended Divide(NormalExtended a, NormalExtended b) {
    // The quotient of the significands, scaled to have its top bit at bit 63:
    // by 2^63 when a's significand is the larger, else by 2^64.
    const bool aLarger = a.significand >= b.significand;
    const std::uint64_t high = aLarger ? a.significand >> 1 : a.significand;
    const std::uint64_t low = aLarger ? a.significand << 63 : 0;
    std::uint64_t remainder = 0;
    std::uint64_t quotient = Divide128(high, low, b.significand, remainder);
    std::int32_t exponent = a.exponent - b.exponent - (aLarger ? 0 : 1);
    // The remainder against half the divisor decides. An exact half cannot
    // occur: it would make the divisor's odd part divide the dividend with an
    // odd quotient of 65 bits, more than a 64-bit dividend allows. The test
    // stays for clarity.
    const std::uint64_t other = b.significand - remainder;
    if (remainder > other || (remainder == other && (quotient & 1) != 0)) {
        if (++quotient == 0) {
            quotient = 0x8000000000000000ULL;
            ++exponent;
        }
    }
    return {quotient, exponent};
}

// ext(ext(v × 10) + digit), for an integer v of at least 2^60.
inline NormalExtended MultiplyByTenAdd(NormalExtended v, unsigned digit) {
    // significand × 10 has 67 or 68 bits: 3 or 4 are rounded off.
    const U128 product = U128{v.significand} * 10;
    const int shift = (product >> 67) != 0 ? 4 : 3;
    auto significand = static_cast<std::uint64_t>(product >> shift);
    const auto rest = static_cast<unsigned>(product) & ((1u << shift) - 1);
    const unsigned half = 1u << (shift - 1);
    NormalExtended times10{significand, v.exponent + shift};
    if (rest > half || (rest == half && (significand & 1) != 0)) {
        if (++significand == 0) {
            significand = 0x8000000000000000ULL;
            ++times10.exponent;
        }
        times10.significand = significand;
    }
    // v is an integer, so is v × 10 rounded. Once its unit in the last place
    // is 32 or more, a digit is below half of it and changes nothing; below
    // that, the sum is exact in 128 bits and rounded once.
    const std::int32_t scale = times10.exponent - 63;
    if (scale >= 5) return times10;
    const U128 integer = scale >= 0 ? U128{times10.significand} << scale : U128{times10.significand >> -scale};
    return Round(integer + digit, 0);
}

// exact = exact × 10^count + the count digits at p, for a result below 2^64.
// Eight digits at a time, combined in one 64-bit word: pairs, then fours,
// then the eight.
inline void AccumulateExactly(std::uint64_t& exact, const char* p, std::size_t count) {
    for (; std::endian::native == std::endian::little && count >= 8; count -= 8, p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);  // the first digit in the lowest byte
        word = ((word & 0x0F0F0F0F0F0F0F0FULL) * (10 * 256 + 1)) >> 8;
        word = ((word & 0x00FF00FF00FF00FFULL) * (100 * 65536 + 1)) >> 16;
        word = ((word & 0x0000FFFF0000FFFFULL) * (10000ULL * 4294967296ULL + 1)) >> 32;
        exact = exact * 100000000 + word;
    }
    for (; count > 0; --count, ++p) exact = exact * 10 + static_cast<unsigned>(*p - '0');
}

}  // namespace integer_rounding

// The value of the digits integerDigits followed by fractionDigits (both of
// "0".."9" only), multiplied (or, with divide, divided) by each of factors (at
// most three, positive normal values) in turn, then negated if negative: what the unit computes under round to
// nearest with a 64-bit significand. No value when the result is not normal or
// some step comes near either end of the exponent range.
inline std::optional<Extended> DecimalToExtendedFast(std::string_view integerDigits, std::string_view fractionDigits,
                                              std::span<const NormalExtended> factors, bool divide, bool negative) {
    const std::uint16_t sign = negative ? 0x8000 : 0;
    const std::size_t integerCount = integerDigits.size();
    const std::size_t count = integerCount + fractionDigits.size();
    const auto digit = [&](std::size_t i) {
        return static_cast<unsigned>((i < integerCount ? integerDigits[i] : fractionDigits[i - integerCount]) - '0');
    };
    // Exact while the integer fits 64 bits: 19 digits always do, more only
    // after leading zeros.
    std::uint64_t exact = 0;
    const std::size_t exactCount = count < 19 ? count : 19;
    const std::size_t fromInteger = integerCount < exactCount ? integerCount : exactCount;
    integer_rounding::AccumulateExactly(exact, integerDigits.data(), fromInteger);
    integer_rounding::AccumulateExactly(exact, fractionDigits.data(), exactCount - fromInteger);
    std::size_t i = exactCount;
    while (i < count && exact <= (UINT64_MAX - digit(i)) / 10) exact = exact * 10 + digit(i++);
    // Zero times or over any table entry is +0, then the sign.
    if (exact == 0) return Extended::FromBits(sign, 0);
    NormalExtended v = integer_rounding::Round(exact, 0);
    // Then rounded digit by digit.
    for (; i < count; ++i) {
        v = integer_rounding::MultiplyByTenAdd(v, digit(i));
        if (v.exponent > integer_rounding::kMaxExponent) return std::nullopt;  // overflows: the unit rejects it
    }
    for (const NormalExtended factor : factors) {
        v = divide ? integer_rounding::Divide(v, factor) : integer_rounding::Multiply(v, factor);
        if (!integer_rounding::InRange(v)) return std::nullopt;
    }
    return Extended::FromBits(static_cast<std::uint16_t>(sign | (v.exponent + 16383)), v.significand);
}

#else

// Without 128-bit integers (32-bit processors) every text goes through the
// unit.
inline std::optional<Extended> DecimalToExtendedFast(std::string_view, std::string_view,
                                                     std::span<const NormalExtended>, bool, bool) {
    return std::nullopt;
}

#endif  // __SIZEOF_INT128__

}  // namespace roots
