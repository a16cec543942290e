// The x87 backend of the extended-arithmetic unit; included through
// extended/extended.h, which says what the unit does. Each operation is a single
// x87 instruction in an `asm volatile` statement, so the compiler can neither
// reorder an operation across a status test nor fuse or re-associate
// operations, at any optimisation level.
#pragma once

#include "extended/unit_conditions.h"

#include <cstdint>
#include <cstring>
#include <limits>

#if !defined(__x86_64__) && !defined(__i386__)
#error "The extended-arithmetic unit needs the x87 unit of an x86 processor."
#endif

static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the 80-bit x87 extended format");

namespace roots {
// The backend's own namespace keeps its symbols apart from the software
// backend's, so a program can link both (the differential test does).
inline namespace x87_backend {

// An extended value. It has no implicit conversions: every widening and every
// narrowing is one of the named operations below.
class Extended {
public:
    constexpr Extended() = default;

    // Builds a value from its fields: bit 15 of signAndExponent is the sign,
    // bits 0..14 the biased exponent (bias 16383); significand holds the 64
    // significand bits, the integer bit included.
    static Extended FromBits(std::uint16_t signAndExponent, std::uint64_t significand) {
        Extended x;
        unsigned char bytes[sizeof(long double)] = {};
        std::memcpy(bytes, &significand, 8);
        std::memcpy(bytes + 8, &signAndExponent, 2);
        std::memcpy(&x.value_, bytes, sizeof bytes);
        return x;
    }

    std::uint16_t SignAndExponent() const {
        std::uint16_t field;
        std::memcpy(&field, reinterpret_cast<const unsigned char*>(&value_) + 8, 2);
        return field;
    }
    std::uint64_t Significand() const {
        std::uint64_t bits;
        std::memcpy(&bits, &value_, 8);
        return bits;
    }

private:
    explicit Extended(long double v) : value_(v) {}
    long double value_ = 0.0L;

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

// ---- Exact conversions into the format (they raise nothing) ----

inline Extended FromDouble(double d) {
    long double r;
    asm volatile("fldl %1" : "=t"(r) : "m"(d));
    return Extended(r);
}

inline Extended FromInt64(std::int64_t i) {
    long double r;
    asm volatile("fildll %1" : "=t"(r) : "m"(i));
    return Extended(r);
}

// ---- Operations, each rounded once to the precision and rounding mode of
// the control word in force ----

inline Extended Add(Extended a, Extended b) {
    long double r;
    asm volatile("fadd %%st(1), %%st" : "=t"(r) : "0"(a.value_), "u"(b.value_));
    return Extended(r);
}

inline Extended Sub(Extended a, Extended b) {
    long double r;
    asm volatile("fsub %%st(1), %%st" : "=t"(r) : "0"(a.value_), "u"(b.value_));
    return Extended(r);
}

inline Extended Mul(Extended a, Extended b) {
    long double r;
    asm volatile("fmul %%st(1), %%st" : "=t"(r) : "0"(a.value_), "u"(b.value_));
    return Extended(r);
}

inline Extended Div(Extended a, Extended b) {
    long double r;
    asm volatile("fdiv %%st(1), %%st" : "=t"(r) : "0"(a.value_), "u"(b.value_));
    return Extended(r);
}

// Correctly rounded; the square root of -0 is -0.
inline Extended Sqrt(Extended a) {
    long double r;
    asm volatile("fsqrt" : "=t"(r) : "0"(a.value_));
    return Extended(r);
}

// Exact sign operations.
inline Extended Negate(Extended a) {
    long double r;
    asm volatile("fchs" : "=t"(r) : "0"(a.value_));
    return Extended(r);
}

inline Extended Abs(Extended a) {
    long double r;
    asm volatile("fabs" : "=t"(r) : "0"(a.value_));
    return Extended(r);
}

// ---- Narrowing ----

// Rounds to double (53-bit significand, gradual underflow). A result too large
// raises kOverflow and gives an infinity; too small raises kUnderflow.
inline double StoreToDouble(Extended a) {
    double d;
    asm volatile("fstl %0" : "=m"(d) : "t"(a.value_));
    return d;
}

// Rounds to a signed 64-bit integer. Outside -2^63 .. 2^63-1 (or for a NaN)
// raises kInvalid and gives INT64_MIN.
inline std::int64_t RoundToInt64(Extended a) {
    std::int64_t i;
    asm volatile("fistpll %0" : "=m"(i) : "t"(a.value_) : "st");
    return i;
}

// ---- Comparison (exact; false when either side is a NaN) ----

inline bool operator<(Extended a, Extended b) { return a.value_ < b.value_; }

// ---- The unit's state ----

// The six condition bits (fp::k...) raised since they were last cleared.
inline unsigned Status() {
    std::uint16_t sw;
    asm volatile("fnstsw %0" : "=am"(sw));
    return sw & fp::kAllConditions;
}

inline void ClearStatus() { asm volatile("fnclex"); }

inline std::uint16_t ControlWord() {
    std::uint16_t cw;
    asm volatile("fnstcw %0" : "=m"(cw));
    return cw;
}

inline void SetControlWord(std::uint16_t cw) { asm volatile("fldcw %0" : : "m"(cw)); }

// Empties the register stack, clears the status and loads the default control
// word; used only by the floating-point set-up.
inline void ResetUnit() { asm volatile("fninit"); }

}  // namespace x87_backend
}  // namespace roots
