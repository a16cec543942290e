// The arithmetic mode of the calculation and the checked steps that enforce
// it.
//
// The mode is control word 0x1332: 64-bit significand, round to nearest with
// ties to even (also when rounding to an integer), and invalid operation,
// division by zero and overflow reported as errors, while underflow, inexact
// results and denormal operands pass silently.
//
// The three reported conditions are masked in the hardware as well: instead
// of trapping (a SIGFPE on Linux), a checked step performs its operation,
// then tests the status and gives back the reported conditions it finds.
// The caller ends the calculation with TakeReportedConditions, which runs the
// floating-point set-up again, as for a trapped condition, and names the
// error kind. Conditions are sticky, so a checked step also reports what the
// plain operations before it raised: a calculation step may compute with
// plain operations and end in one checked store.
//
// Invariant: while the mode is in force, no reported condition is left in the
// status. The set-up clears the status, a caller that gets one from a checked
// step hands it to TakeReportedConditions, and the coefficient conversion
// returns with a clear status.
//
//   checked::StoreToDouble(1e400, y)  -> fp::kOverflow, y unchanged
//   checked::StoreToDouble(1e-400, y) -> 0, y = 0 (underflow is silent)
//   checked::RoundToInt64(2^63, k)    -> fp::kInvalid, k unchanged
//   TakeReportedConditions(fp::kOverflow) -> EOverflow, after the set-up
#pragma once

#include "extended/extended.h"
#include "solver/errors.h"

#include <cstdint>
#include <optional>

namespace roots {

// The mode as the calculation defines it.
inline constexpr std::uint16_t kArithmeticMode = 0x1332;

// The conditions the mode reports as errors: those whose mask bit is clear.
inline constexpr unsigned kReportedConditions = fp::kAllConditions & ~unsigned{kArithmeticMode};

// What the hardware holds while the mode is in force: the mode with every
// condition masked, the reported ones being tested by the checked steps.
// Bit 6 is reserved; the x87 always reports it as set.
inline constexpr std::uint16_t kArithmeticModeControlWord = kArithmeticMode | fp::kAllConditions | 0x40;

static_assert(kReportedConditions == (fp::kInvalid | fp::kZeroDivide | fp::kOverflow));
static_assert(kArithmeticModeControlWord == 0x137F);

// Initialises the unit (empty register stack, clear status) and loads the
// arithmetic mode. Runs at start-up and again before an arithmetic error is
// reported.
void FloatingPointSetup();

// The error kind of the most important reported condition in status
// (invalid operation before division by zero before overflow), after running
// the floating-point set-up; nothing when status holds none of them.
std::optional<ErrorKind> TakeReportedConditions(unsigned status);

namespace checked {

// The narrowing steps test the status only when their result shows that a
// reported condition may have occurred, since reading the status is slow on
// some processors. Each reported condition leaves such a mark: an overflow or
// a division by zero an infinity, an invalid operation a NaN or, for the
// rounding to an integer, INT64_MIN. So a store also reports the conditions
// of the operations of its step, provided none of them turns an infinity or a
// NaN back into a finite value (as x / inf would); the calculation has no such
// operation. Each writes its destination only when it reports nothing, so a
// failing step stores nothing. They call nothing: with a call on the failing
// path, GCC kept the calculation's extended values in memory instead of on
// the x87 register stack, which cost a tenth of the whole calculation.
[[nodiscard]] inline unsigned StoreToDouble(Extended a, double& destination) {
    const double d = roots::StoreToDouble(a);
    constexpr std::uint64_t kExponentMask = 0x7FF0000000000000ULL;
    if ((__builtin_bit_cast(std::uint64_t, d) & kExponentMask) == kExponentMask) [[unlikely]] {
        if (const unsigned reported = Status() & kReportedConditions) return reported;
    }
    destination = d;
    return 0;
}

[[nodiscard]] inline unsigned RoundToInt64(Extended a, std::int64_t& destination) {
    const std::int64_t i = roots::RoundToInt64(a);
    if (i == INT64_MIN) [[unlikely]] {
        if (const unsigned reported = Status() & kReportedConditions) return reported;
    }
    destination = i;
    return 0;
}

}  // namespace checked
}  // namespace roots
