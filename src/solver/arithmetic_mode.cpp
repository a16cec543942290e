/*
 * Loads the arithmetic mode and turns sticky status bits into one error kind.
 */
#include "solver/arithmetic_mode.h"

namespace roots {

void FloatingPointSetup() {
    ResetUnit();
    SetControlWord(kArithmeticModeControlWord);
}

std::optional<ErrorKind> TakeReportedConditions(unsigned status) {
    const unsigned reported = status & kReportedConditions;
    if (reported == 0) return std::nullopt;
    // Clears the sticky bits; reported, a copy, still decides the kind.
    FloatingPointSetup();
    if (reported & fp::kInvalid) return ErrorKind::EInvalidOp;
    if (reported & fp::kZeroDivide) return ErrorKind::EZeroDivide;
    return ErrorKind::EOverflow;
}

}  // namespace roots
