// The product's outcome of a calculation in the oracle's terms, so that the
// two compare directly.
#pragma once

#include "oracle/mpfr_oracle.h"
#include "solver/roots.h"

namespace roots::oracle {

inline Outcome OutcomeOf(const roots::Outcome& outcome) {
    switch (outcome.status) {
        case roots::Outcome::Status::Roots: return Outcome::kRoots;
        case roots::Outcome::Status::NoRoots: return Outcome::kNoRoots;
        case roots::Outcome::Status::Error: break;
    }
    switch (outcome.kind) {
        case ErrorKind::EConvertError: return Outcome::kConvertError;
        case ErrorKind::EInvalidOp: return Outcome::kInvalidOp;
        case ErrorKind::EZeroDivide: return Outcome::kZeroDivide;
        case ErrorKind::EOverflow: return Outcome::kOverflow;
    }
    return Outcome::kRoots;
}

}  // namespace roots::oracle
