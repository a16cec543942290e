// The arithmetic mode of the calculation and the checked operations that
// enforce it.
//
// The mode is control word 0x1332: 64-bit significand, round to nearest with
// ties to even (also when rounding to an integer), and invalid operation,
// division by zero and overflow reported as errors, while underflow, inexact
// results and denormal operands pass silently.
//
// The three reported conditions are masked in the hardware as well: instead
// of trapping (a SIGFPE on Linux), a checked operation performs its operation
// and then tests the status, turning a reported condition into the error kind
// of that condition; as for a trapped condition, the floating-point set-up
// runs again first. Conditions are sticky, so a checked operation also
// reports what the plain operations before it raised: a calculation step may
// compute with plain operations and end in one checked store.
//
// Invariant: while the mode is in force, no reported condition is left in the
// status. The set-up clears the status, a checked operation that finds one
// raises an error after the set-up, and the coefficient conversion returns
// with a clear status.
//
//   checked::Div(1, 0)             throws EZeroDivide
//   checked::Div(0, 0)             throws EInvalidOp
//   checked::StoreToDouble(1e400)  throws EOverflow, stores nothing
//   checked::StoreToDouble(1e-400) -> 0 (underflow is silent)
#pragma once

#include "solver/extended.h"

#include <bit>
#include <cstdint>

namespace roots {

// The mode as the calculation defines it.
inline constexpr std::uint16_t kArithmeticMode = 0x1332;

// The conditions the mode reports as errors: those whose mask bit is clear.
inline constexpr unsigned kReportedConditions = fp::kAllConditions & ~unsigned{kArithmeticMode};

// What the hardware holds while the mode is in force: the mode with every
// condition masked, the reported ones being tested by the checked operations.
// Bit 6 is reserved; the x87 always reports it as set.
inline constexpr std::uint16_t kArithmeticModeControlWord = kArithmeticMode | fp::kAllConditions | 0x40;

static_assert(kReportedConditions == (fp::kInvalid | fp::kZeroDivide | fp::kOverflow));
static_assert(kArithmeticModeControlWord == 0x137F);

// Initialises the unit (empty register stack, clear status) and loads the
// arithmetic mode. Runs at start-up and again before an arithmetic error is
// raised.
void FloatingPointSetup();

// Raises the error kind of the most important reported condition in status
// (invalid operation before division by zero before overflow), after running
// the floating-point set-up. Returns when status holds none of them.
void RaiseReportedConditions(unsigned status);

namespace checked {

namespace detail {
template <typename Operation>
inline auto Step(Operation op) {
    auto result = op();
    if (const unsigned s = Status(); (s & kReportedConditions) != 0) RaiseReportedConditions(s);
    return result;
}
}  // namespace detail

inline Extended Add(Extended a, Extended b) {
    return detail::Step([=] { return roots::Add(a, b); });
}
inline Extended Sub(Extended a, Extended b) {
    return detail::Step([=] { return roots::Sub(a, b); });
}
inline Extended Mul(Extended a, Extended b) {
    return detail::Step([=] { return roots::Mul(a, b); });
}
inline Extended Div(Extended a, Extended b) {
    return detail::Step([=] { return roots::Div(a, b); });
}
inline Extended Sqrt(Extended a) {
    return detail::Step([=] { return roots::Sqrt(a); });
}

// The narrowing steps test the status only when their result shows that a
// reported condition may have occurred, since reading the status is slow on
// some processors. Each reported condition leaves such a mark: an overflow or
// a division by zero an infinity, an invalid operation a NaN or, for the
// rounding to an integer, INT64_MIN. So a store also reports the conditions
// of the operations of its step, provided none of them turns an infinity or a
// NaN back into a finite value (as x / inf would); the calculation has no such
// operation.
inline double StoreToDouble(Extended a) {
    const double d = roots::StoreToDouble(a);
    constexpr std::uint64_t kExponentMask = 0x7FF0000000000000ULL;
    if ((__builtin_bit_cast(std::uint64_t, d) & kExponentMask) == kExponentMask) RaiseReportedConditions(Status());
    return d;
}
inline std::int64_t RoundToInt64(Extended a) {
    const std::int64_t i = roots::RoundToInt64(a);
    if (i == INT64_MIN) RaiseReportedConditions(Status());
    return i;
}

}  // namespace checked
}  // namespace roots
