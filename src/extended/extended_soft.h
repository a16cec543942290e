// The software backend of the extended-arithmetic unit; included through
// extended/extended.h, which says what the unit does. Each operation forwards to
// its integer implementation in soft/ with this thread's unit state, which
// plays the part of the x87's control and status words (one per thread, as
// on the hardware).
#pragma once

#include "extended/soft/float80.h"
#include "extended/unit_conditions.h"

#include <cassert>
#include <cstdint>
#include <cstring>

namespace roots {
inline namespace soft_backend {

// An extended value. It has no implicit conversions: every widening and every
// narrowing is one of the named operations below.
class Extended {
public:
    constexpr Extended() = default;

    // Builds a value from its fields: bit 15 of signAndExponent is the sign,
    // bits 0..14 the biased exponent (bias 16383); significand holds the 64
    // significand bits, the integer bit included.
    static Extended FromBits(std::uint16_t signAndExponent, std::uint64_t significand) {
        return Extended(soft::Float80{signAndExponent, significand});
    }

    std::uint16_t SignAndExponent() const { return bits_.signAndExponent; }
    std::uint64_t Significand() const { return bits_.significand; }

private:
    explicit constexpr Extended(soft::Float80 bits) : bits_(bits) {}
    soft::Float80 bits_;

    friend Extended FromDouble(double);
    friend Extended FromInt64(std::int64_t);
    friend Extended Add(Extended, Extended);
    friend Extended Sub(Extended, Extended);
    friend Extended Mul(Extended, Extended);
    friend Extended Div(Extended, Extended);
    friend Extended Sqrt(Extended);
    friend Extended Negate(Extended);
    friend Extended Abs(Extended);
    friend double StoreToDouble(Extended);
    friend std::int64_t RoundToInt64(Extended);
    friend bool operator<(Extended, Extended);
};

namespace detail {
// This thread's unit: control word and sticky conditions.
inline soft::UnitState& ThisThreadUnit() {
    thread_local soft::UnitState unit;
    return unit;
}
}  // namespace detail

// ---- Exact conversions into the format ----

// Raises denormal for a denormal double, invalid for a signalling NaN.
inline Extended FromDouble(double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return Extended(soft::FromDoubleBits(bits, detail::ThisThreadUnit()));
}

inline Extended FromInt64(std::int64_t i) { return Extended(soft::FromInt64(i)); }

// ---- Operations, each rounded once to the precision and rounding mode of
// the control word in force ----

inline Extended Add(Extended a, Extended b) { return Extended(soft::Add(a.bits_, b.bits_, detail::ThisThreadUnit())); }
inline Extended Sub(Extended a, Extended b) { return Extended(soft::Sub(a.bits_, b.bits_, detail::ThisThreadUnit())); }
inline Extended Mul(Extended a, Extended b) { return Extended(soft::Mul(a.bits_, b.bits_, detail::ThisThreadUnit())); }
inline Extended Div(Extended a, Extended b) { return Extended(soft::Div(a.bits_, b.bits_, detail::ThisThreadUnit())); }

// Correctly rounded; the square root of -0 is -0.
inline Extended Sqrt(Extended a) { return Extended(soft::Sqrt(a.bits_, detail::ThisThreadUnit())); }

// Exact sign operations.
inline Extended Negate(Extended a) { return Extended(soft::Negate(a.bits_)); }
inline Extended Abs(Extended a) { return Extended(soft::Abs(a.bits_)); }

// ---- Narrowing ----

// Rounds to double (53-bit significand, gradual underflow). A result too large
// raises kOverflow and gives an infinity; too small raises kUnderflow.
inline double StoreToDouble(Extended a) {
    const std::uint64_t bits = soft::StoreToDoubleBits(a.bits_, detail::ThisThreadUnit());
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Rounds to a signed 64-bit integer. Outside -2^63 .. 2^63-1 (or for a NaN)
// raises kInvalid and gives INT64_MIN.
inline std::int64_t RoundToInt64(Extended a) { return soft::RoundToInt64(a.bits_, detail::ThisThreadUnit()); }

// ---- Comparison (exact; false when either side is a NaN) ----

inline bool operator<(Extended a, Extended b) { return soft::Less(a.bits_, b.bits_, detail::ThisThreadUnit()); }

// ---- The unit's state ----

// The six condition bits (fp::k...) raised since they were last cleared.
inline unsigned Status() { return detail::ThisThreadUnit().status & fp::kAllConditions; }

inline void ClearStatus() { detail::ThisThreadUnit().status = 0; }

inline std::uint16_t ControlWord() { return detail::ThisThreadUnit().controlWord; }

// Any rounding and precision control. An unmasked condition would trap on
// the x87, which this backend does not imitate: such a control word (and the
// reserved precision control 01) is refused in debug builds.
inline void SetControlWord(std::uint16_t cw) {
    assert(soft::IsSupportedControlWord(cw) && "the software unit needs every condition masked");
    detail::ThisThreadUnit().controlWord = soft::StoredControlWord(cw);
}

// Clears the status and loads the default control word (0x037F); used only
// by the floating-point set-up.
inline void ResetUnit() { detail::ThisThreadUnit() = soft::UnitState{}; }

}  // namespace soft_backend
}  // namespace roots
