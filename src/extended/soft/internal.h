// Shared pieces of the software unit: operand classes, unpacking, 128-bit
// integer helpers, NaN results and the one rounding step. Internal to
// src/extended/soft.
#pragma once

#include "extended/soft/float80.h"
#include "extended/soft/wide.h"

#include <bit>
#include <cstdint>

namespace roots::soft::detail {

inline constexpr std::uint64_t kQuietBit = 0x4000000000000000ULL;
inline constexpr std::int32_t kMaxExponentField = 0x7FFF;

inline constexpr Float80 kDefaultNaN{0xFFFF, 0xC000000000000000ULL};  // the "real indefinite"

inline bool SignOf(Float80 x) { return (x.signAndExponent & 0x8000) != 0; }
inline std::int32_t ExponentOf(Float80 x) { return x.signAndExponent & 0x7FFF; }

inline Float80 Pack(bool sign, std::int32_t exponentField, std::uint64_t significand) {
    return {static_cast<std::uint16_t>((sign ? 0x8000 : 0) | exponentField), significand};
}
inline Float80 Zero(bool sign) { return Pack(sign, 0, 0); }
inline Float80 Infinity(bool sign) { return Pack(sign, kMaxExponentField, kIntegerBit); }

// How the x87 sees an operand. Denormal covers the pseudo-denormals (exponent
// field 0 with the integer bit set), which it accepts as denormals;
// Unsupported covers the encodings it rejects with an invalid operation:
// unnormals and pseudo-zeros (integer bit clear with a non-zero exponent
// field), pseudo-infinities and pseudo-NaNs (integer bit clear, field 0x7FFF).
enum class Kind { kZero, kDenormal, kNormal, kInfinity, kQuietNaN, kSignalingNaN, kUnsupported };

inline Kind Classify(Float80 x) {
    const std::int32_t e = ExponentOf(x);
    const std::uint64_t s = x.significand;
    if (e == 0) return s == 0 ? Kind::kZero : Kind::kDenormal;
    if ((s & kIntegerBit) == 0) return Kind::kUnsupported;
    if (e != kMaxExponentField) return Kind::kNormal;
    if ((s << 1) == 0) return Kind::kInfinity;
    return (s & kQuietBit) != 0 ? Kind::kQuietNaN : Kind::kSignalingNaN;
}

inline bool IsNaN(Kind k) { return k == Kind::kQuietNaN || k == Kind::kSignalingNaN; }

// A finite non-zero operand with its significand normalised (bit 63 set).
// exponent is biased and drops below 1 for denormals: the value is
// significand · 2^(exponent - kExponentBias - 63).
struct Unpacked {
    bool sign;
    std::int32_t exponent;
    std::uint64_t significand;
};

inline Unpacked Unpack(Float80 x) {
    const std::int32_t e = ExponentOf(x);
    if (e != 0) return {SignOf(x), e, x.significand};
    // A denormal has the exponent of the smallest normal, 1.
    const int shift = std::countl_zero(x.significand);
    return {SignOf(x), 1 - shift, x.significand << shift};
}

// ---- 128-bit integers (U128, Multiply64, Subtract and Divide128By64 in wide.h) ----

// Shifts right by n (any n >= 0); every bit shifted out is ORed into bit 0,
// so what is lost still shows as "not exact" to the rounding step.
inline U128 ShiftRightJamming(U128 x, std::int32_t n) {
    if (n == 0) return x;
    if (n < 64) {
        const bool lost = (x.low << (64 - n)) != 0;
        return {x.high >> n, (x.high << (64 - n)) | (x.low >> n) | (lost ? 1u : 0u)};
    }
    if (n == 64) return {0, x.high | (x.low != 0 ? 1u : 0u)};
    if (n < 128) {
        const bool lost = (x.high << (128 - n)) != 0 || x.low != 0;
        return {0, (x.high >> (n - 64)) | (lost ? 1u : 0u)};
    }
    return {0, (x.high | x.low) != 0 ? 1u : 0u};
}

inline U128 ShiftLeft(U128 x, int n) {
    if (n == 0) return x;
    if (n < 64) return {(x.high << n) | (x.low >> (64 - n)), x.low << n};
    return {x.low << (n - 64), 0};
}

inline int LeadingZeros(U128 x) {
    return x.high != 0 ? std::countl_zero(x.high) : 64 + std::countl_zero(x.low);
}

// ---- Control word fields ----

enum class Rounding { kNearestEven = 0, kDown = 1, kUp = 2, kTowardZero = 3 };

inline Rounding RoundingOf(const UnitState& unit) { return static_cast<Rounding>((unit.controlWord >> 10) & 3); }

// Significand bits kept by add, subtract, multiply, divide and square root.
inline int PrecisionOf(const UnitState& unit) {
    switch ((unit.controlWord >> 8) & 3) {
        case 0: return 24;
        case 2: return 53;
        default: return 64;
    }
}

// ---- Rounding ----

// The one rounding decision: whether a value whose kept bits are kept and
// whose discarded part is rest (one half of the last kept place is 2^63, see
// extended/significand.h) rounds away from zero.
bool RoundsAway(Rounding mode, bool sign, std::uint64_t kept, std::uint64_t rest);

// A destination of the rounding step, in the extended format's biased
// exponents: precision significand bits, normal exponents minExponent to
// maxExponent, denormals below.
struct Destination {
    int precision;
    std::int32_t minExponent;
    std::int32_t maxExponent;
};

inline constexpr std::int32_t kDoubleMinExponent = kExponentBias - 1022;
inline constexpr std::int32_t kDoubleMaxExponent = kExponentBias + 1023;

inline Destination ExtendedDestination(const UnitState& unit) { return {PrecisionOf(unit), 1, 0x7FFE}; }
inline constexpr Destination kDoubleDestination{53, kDoubleMinExponent, kDoubleMaxExponent};

// A rounded finite or infinite result. A normal result has bit 63 of the
// significand set; a denormal one has exponent == minExponent and bit 63
// clear; zero has significand 0. infinite marks an overflow to infinity.
struct Rounded {
    bool sign;
    std::int32_t exponent;
    std::uint64_t significand;
    bool infinite;
};

// The shared round-and-pack step: rounds sign · (significand + extra/2^64) ·
// 2^(exponent - kExponentBias - 63) to the destination under the unit's rounding
// control and raises inexact, underflow (tiny after rounding and inexact) and
// overflow. significand must have bit 63 set.
Rounded RoundToDestination(const Destination& to, bool sign, std::int32_t exponent, std::uint64_t significand,
                           std::uint64_t extra, UnitState& unit);

// RoundToDestination into the extended format, encoded.
Float80 RoundPackToFloat80General(bool sign, std::int32_t exponent, std::uint64_t significand, std::uint64_t extra,
                                  UnitState& unit);

// The same, with the common case inline (RoundNormalToNearest): 64-bit
// precision, to nearest, and a normal result that cannot overflow, the case
// of every operation of the calculation.
inline Float80 RoundPackToFloat80(bool sign, std::int32_t exponent, std::uint64_t significand, std::uint64_t extra,
                                  UnitState& unit) {
    Float80 result;
    if (RoundsToNearest64(unit) &&
        RoundNormalToNearest(static_cast<std::uint16_t>(sign ? 0x8000 : 0), exponent, significand, extra, unit, result)) [[likely]] {
        return result;
    }
    return RoundPackToFloat80General(sign, exponent, significand, extra, unit);
}

// significand · 2^-fractionBits (fractionBits at least 1) split at the point:
// the integer part and the rest, as the rounding takes them.
//   SplitAtPoint(0b1011 << 60, 62) -> {2, 0xC000000000000000}   (2.75)
struct IntegerAndRest {
    std::uint64_t integer;
    std::uint64_t rest;
};

inline IntegerAndRest SplitAtPoint(std::uint64_t significand, std::int32_t fractionBits) {
    if (fractionBits < 64) return {significand >> fractionBits, significand << (64 - fractionBits)};
    if (fractionBits == 64) return {0, significand};
    return {0, significand != 0 ? 1u : 0u};  // below one half: only sticky
}

// Rounds a finite non-zero value of at most 64 integer bits (unbiased
// exponent below 64) to an integer under the rounding control: the magnitude,
// and whether bits were discarded. Raises nothing; the caller decides.
struct IntegerPart {
    std::uint64_t magnitude;
    bool inexact;
};
IntegerPart RoundToInteger(const Unpacked& x, const UnitState& unit);

// ---- NaN results ----

// The result of an operation with at least one NaN operand (and no
// unsupported one): a signalling NaN raises invalid, and the result is the
// quiet form of the NaN operand; of two NaNs the quiet one, or the one with
// the larger significand.
Float80 PropagateNaN(Float80 a, Float80 b, UnitState& unit);
Float80 PropagateNaN(Float80 a, UnitState& unit);

// An invalid operation: raises invalid and gives the default NaN.
inline Float80 InvalidResult(UnitState& unit) {
    unit.status |= fp::kInvalid;
    return kDefaultNaN;
}

}  // namespace roots::soft::detail

