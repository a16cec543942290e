#include "solver/arithmetic_mode.h"

#include "solver/errors.h"

namespace roots {

void FloatingPointSetup() {
    ResetUnit();
    SetControlWord(kArithmeticModeControlWord);
}

void RaiseReportedConditions(unsigned status) {
    const unsigned reported = status & kReportedConditions;
    if (reported == 0) return;
    FloatingPointSetup();
    if (reported & fp::kInvalid) throw EInvalidOp();
    if (reported & fp::kZeroDivide) throw EZeroDivide();
    throw EOverflow();
}

}  // namespace roots
