// The extended-arithmetic unit: the only code that touches floating-point
// arithmetic. Every rounding the program performs happens in one of the
// functions of this unit, and every condition an operation raises lands in the
// unit's status word, which the caller clears and tests (the arithmetic mode
// of solver/arithmetic_mode.h does).
//
// The format is the x87 80-bit extended format (sign, 15-bit biased exponent,
// 64-bit significand with an explicit integer bit), and the results are those
// of the x87 unit, bit for bit, conditions included. Two backends provide it:
//   extended_x87.h   the x87 unit itself (x86 processors whose long double is
//                    the 80-bit format);
//   extended_soft.h  the same operations in integer arithmetic (soft/), for
//                    every other processor, or on request.
// ROOTS_SOFT_EXTENDED (set by the CMake option of that name) selects the
// software backend; without it the processor decides.
//
//   Add(1, 2^-64)          -> 1            (ties to even, 64-bit significand)
//   StoreToDouble(1e400)   -> inf, raises kOverflow
//   RoundToInt64(2^63)     -> INT64_MIN, raises kInvalid (the "integer indefinite")
//
// Interface of both backends:
//   class Extended: FromBits(signAndExponent, significand), SignAndExponent(),
//     Significand()
//   FromDouble, FromInt64, FromUint64: exact widening
//   Add, Sub, Mul, Div, Sqrt: one rounding each, under the control word
//   Negate, Abs (exact)
//   StoreToDouble (rounds, gradual underflow), RoundToInt64 (INT64_MIN and
//     kInvalid out of range)
//   operator<: exact, false when unordered
//   Status, ClearStatus, ControlWord, SetControlWord, ResetUnit
#pragma once

#include "extended/significand.h"
#include "extended/unit_conditions.h"

#ifndef ROOTS_SOFT_EXTENDED
#if (defined(__x86_64__) || defined(__i386__)) && defined(__LDBL_MANT_DIG__) && __LDBL_MANT_DIG__ == 64
#define ROOTS_SOFT_EXTENDED 0
#else
#define ROOTS_SOFT_EXTENDED 1
#endif
#endif

#if ROOTS_SOFT_EXTENDED
#include "extended/extended_soft.h"
#else
#include "extended/extended_x87.h"
#endif

#include <cstdint>

namespace roots {

// Exact: the 64-bit significand holds every 64-bit integer.
inline Extended FromUint64(std::uint64_t u) {
    if (u < kIntegerBit) return FromInt64(static_cast<std::int64_t>(u));
    return Extended::FromBits(0x403E, u);  // 2^63 <= u < 2^64: exponent 63
}

// Loads a control word for a scope and restores the previous one when the
// scope ends, on every return path. On exit the status
// is clear, so the scope leaves no conditions behind. Loading a control word
// and clearing the status take tens of cycles on some processors (clearing
// raised conditions about 60 ns on the x87 of an AMD EPYC), so each happens
// only when needed: the word in force is usually the one wanted, and the
// status usually clear.
class ScopedControlWord {
public:
    explicit ScopedControlWord(std::uint16_t cw) : saved_(ControlWord()), changed_(saved_ != cw) {
        if (changed_) SetControlWord(cw);
    }
    ~ScopedControlWord() {
        if (Status() != 0) ClearStatus();
        if (changed_) SetControlWord(saved_);
    }
    ScopedControlWord(const ScopedControlWord&) = delete;
    ScopedControlWord& operator=(const ScopedControlWord&) = delete;

private:
    std::uint16_t saved_;
    bool changed_;
};

}  // namespace roots
