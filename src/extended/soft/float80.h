// The 80-bit extended format in software: integer operations only, bit for bit
// what the x87 unit computes, conditions included.
//
// A value is its two fields. The unit's state (control word and sticky
// conditions) is passed explicitly to every operation that reads or changes
// it; nothing here keeps state of its own.
//
//   UnitState unit;  // as after a reset: control word 0x037F, no conditions
//   Add({0x3FFF, 1ull << 63}, {0x3FBF, 1ull << 63}, unit)
//       -> {0x3FFF, 1ull << 63}, unit.status == fp::kInexact   (1 + 2^-64, tie to even)
//   Div({0x3FFF, 1ull << 63}, {0x0000, 0}, unit)
//       -> {0x7FFF, 1ull << 63}, unit.status has fp::kZeroDivide
//   StoreToDoubleBits({0x43FF, 1ull << 63}, unit)   (2^1024)
//       -> 0x7FF0000000000000, unit.status has fp::kOverflow | fp::kInexact
//
// Control word fields used: rounding control (bits 10-11: nearest even, down,
// up, towards zero) and precision control (bits 8-9: 24, 53 or 64 bits; it
// applies to add, subtract, multiply, divide and square root, as on the x87).
// Every condition is treated as masked: the x87 would trap on an unmasked one,
// which this unit does not imitate (IsSupportedControlWord; the backend's
// SetControlWord refuses other control words in debug builds).
#pragma once

#include "extended/significand.h"
#include "extended/soft/wide.h"
#include "extended/unit_conditions.h"

#include <cstdint>

namespace roots::soft {

struct Float80 {
    std::uint16_t signAndExponent = 0;  // bit 15 the sign, bits 0-14 the biased exponent
    std::uint64_t significand = 0;      // 64 bits, the integer bit (63) explicit

    friend bool operator==(const Float80&, const Float80&) = default;
};

// What fninit leaves: every condition masked, 64-bit precision, nearest even.
inline constexpr std::uint16_t kInitialControlWord = 0x037F;

// The control word's precision and rounding fields, and their values for the
// common case: 64-bit precision, to nearest even.
inline constexpr std::uint16_t kPrecisionAndRounding = 0x0F00;
inline constexpr std::uint16_t kNearest64 = 0x0300;

struct UnitState {
    std::uint16_t controlWord = kInitialControlWord;
    unsigned status = 0;  // sticky fp::k... bits
};

// The control word as the x87 stores it back: bits 13-15 read as zero and the
// reserved bit 6 as one.
constexpr std::uint16_t StoredControlWord(std::uint16_t cw) {
    return static_cast<std::uint16_t>((cw & 0x1F3F) | 0x0040);
}

// Whether this unit computes a control word exactly as the x87 does: all six
// conditions masked and a defined precision control (01 is reserved).
constexpr bool IsSupportedControlWord(std::uint16_t cw) {
    return (cw & fp::kAllConditions) == fp::kAllConditions && ((cw >> 8) & 3) != 1;
}

// ---- Conversions into the format ----
Float80 FromDoubleBits(std::uint64_t doubleBits, UnitState& unit);  // fld m64
Float80 FromInt64(std::int64_t i);                                  // fild m64, exact

// ---- Arithmetic, each rounded once under the control word ----
Float80 Add(Float80 a, Float80 b, UnitState& unit);
Float80 Sub(Float80 a, Float80 b, UnitState& unit);
Float80 Mul(Float80 a, Float80 b, UnitState& unit);  // inline, below
Float80 Div(Float80 a, Float80 b, UnitState& unit);  // inline, below
Float80 Sqrt(Float80 a, UnitState& unit);

// ---- Sign operations: exact, raise nothing, even for NaNs (fchs, fabs) ----
constexpr Float80 Negate(Float80 a) {
    return {static_cast<std::uint16_t>(a.signAndExponent ^ 0x8000), a.significand};
}
constexpr Float80 Abs(Float80 a) { return {static_cast<std::uint16_t>(a.signAndExponent & 0x7FFF), a.significand}; }

// ---- Narrowing ----
std::uint64_t StoreToDoubleBits(Float80 a, UnitState& unit);  // fst m64
std::int64_t RoundToInt64(Float80 a, UnitState& unit);        // fistp m64

// ---- Comparison ----
// Signals invalid for every NaN and raises denormal for a denormal operand.
// A NaN or an unsupported encoding compares unordered: false.
bool Less(Float80 a, Float80 b, UnitState& unit);

namespace detail {
Float80 MulGeneral(Float80 a, Float80 b, UnitState& unit);
Float80 DivGeneral(Float80 a, Float80 b, UnitState& unit);

// Where every rounding of the unit reports that it lost bits: the one place
// that raises inexact.
inline void RaiseInexactIf(bool lost, UnitState& unit) {
    if (lost) unit.status |= fp::kInexact;
}

// Whether the unit rounds to 64 bits to nearest: the common case.
inline bool RoundsToNearest64(const UnitState& unit) {
    return (unit.controlWord & kPrecisionAndRounding) == kNearest64;
}

// Whether a and b are both normal (an exponent field from 1 to 0x7FFE and the
// integer bit set) and the unit rounds to 64 bits to nearest: the case that
// Mul and Div take inline.
inline bool CommonCase(Float80 a, Float80 b, const UnitState& unit) {
    const std::uint32_t ea = a.signAndExponent & 0x7FFFu;
    const std::uint32_t eb = b.signAndExponent & 0x7FFFu;
    return ea - 1 < 0x7FFE && eb - 1 < 0x7FFE && (a.significand & b.significand & kIntegerBit) != 0 &&
           RoundsToNearest64(unit);
}

// The common rounding of a normal result that stays normal, to 64 bits to
// nearest: the rounding step's first case, which the inline operations take
// too. false (and nothing raised) when exponent is outside that case.
inline bool RoundNormalToNearest(std::uint16_t sign, std::int32_t exponent, std::uint64_t significand,
                                 std::uint64_t extra, UnitState& unit, Float80& result) {
    if (exponent < 1 || exponent >= 0x7FFE) return false;
    RaiseInexactIf(extra != 0, unit);
    const significand::Normalised r = significand::RoundToNearestEven({significand, exponent}, extra);
    result = {static_cast<std::uint16_t>(sign | r.exponent), r.significand};
    return true;
}

// The product of two significands with their top bits set, to 64 bits: the
// kept bits and the rest as the rounding takes them. exponent, the biased
// exponent of a product in [1, 2), goes up by one when the product is 2 or
// more.
inline significand::SplitProduct MultiplySignificands(std::uint64_t a, std::uint64_t b, std::int32_t& exponent) {
    const U128 product = Multiply64(a, b);  // in [2^126, 2^128)
    const significand::SplitProduct split = significand::SplitSignificandProduct(product.high, product.low);
    exponent += split.exponentCarry;
    return split;
}

// The quotient of two significands with their top bits set, to 64 bits: the
// kept bits, and in extra the next bit (as bit 63) and whether anything
// remains (as bit 0), as the rounding takes them. exponent, the biased
// exponent of a quotient in [1, 2), drops by one when it is below 1.
struct SignificandQuotient {
    std::uint64_t quotient;
    std::uint64_t extra;
};

inline SignificandQuotient DivideSignificands(std::uint64_t dividend, std::uint64_t divisor, std::int32_t& exponent) {
    if (dividend < divisor) {
        // Below 1: dividend · 2^64 / divisor has exactly 64 bits; the
        // remainder against divisor/2 gives the half bit.
        const Quotient q = Divide128By64({dividend, 0}, divisor);
        --exponent;
        return {q.quotient, significand::RestOfQuotient(q.remainder, divisor)};
    }
    // In [1, 2): the integer bit, then (dividend - divisor) · 2^64 / divisor
    // gives the 63 fraction bits and the half bit.
    const Quotient q = Divide128By64({dividend - divisor, 0}, divisor);
    const bool half = (q.quotient & 1) != 0;
    const bool sticky = q.remainder != 0;
    return {kIntegerBit | (q.quotient >> 1), (half ? kIntegerBit : 0) | (sticky ? 1u : 0u)};
}
}  // namespace detail

// Multiplication's common case inline, so that the caller's values can stay
// in registers (a target whose calling convention passes the fields through
// memory pays for every out-of-line call): two normal operands, 64-bit
// precision to nearest, and a normal product. It takes exactly MulGeneral's
// steps for that case; everything else goes there.
inline Float80 Mul(Float80 a, Float80 b, UnitState& unit) {
    if (detail::CommonCase(a, b, unit)) [[likely]] {
        std::int32_t exponent = (a.signAndExponent & 0x7FFF) + (b.signAndExponent & 0x7FFF) - kExponentBias;
        const significand::SplitProduct p = detail::MultiplySignificands(a.significand, b.significand, exponent);
        const auto sign = static_cast<std::uint16_t>((a.signAndExponent ^ b.signAndExponent) & 0x8000);
        Float80 result;
        if (detail::RoundNormalToNearest(sign, exponent, p.kept, p.rest, unit, result)) [[likely]] return result;
    }
    return detail::MulGeneral(a, b, unit);
}

// Division likewise: two normal operands and a normal quotient, to 64 bits to
// nearest; everything else goes to DivGeneral.
inline Float80 Div(Float80 a, Float80 b, UnitState& unit) {
    if (detail::CommonCase(a, b, unit)) [[likely]] {
        std::int32_t exponent = (a.signAndExponent & 0x7FFF) - (b.signAndExponent & 0x7FFF) + kExponentBias;
        const detail::SignificandQuotient q = detail::DivideSignificands(a.significand, b.significand, exponent);
        const auto sign = static_cast<std::uint16_t>((a.signAndExponent ^ b.signAndExponent) & 0x8000);
        Float80 result;
        if (detail::RoundNormalToNearest(sign, exponent, q.quotient, q.extra, unit, result)) [[likely]] return result;
    }
    return detail::DivGeneral(a, b, unit);
}

}  // namespace roots::soft
