// Power-of-ten scaling: v · 10^n in at most three separately rounded steps
// through three tables of extended powers of ten (the nearest extended value to
// each power): the fine table 10^0..10^31, the middle table 10^32..10^480 in
// steps of 32 and the coarse table 10^512..10^4608 in steps of 512.
//
//   ScaleByPowerOfTen(12, 288)  -> 12 · ext(10^288), with 10^288 = 1e0 · 1e288 · (none)
//   ScaleByPowerOfTen(v, -40)   -> (v / 1e8) / 1e32
//   ScaleByPowerOfTen(v, 5120)  -> +inf, whatever v is; no condition raised
//   ScaleByPowerOfTen(v, -5120) -> +0, whatever v is
#pragma once

#include "solver/extended.h"

#include <cstdint>

namespace roots {

// One table entry as the fields of the extended value.
struct PowerOfTenBits {
    std::uint16_t exponentField;
    std::uint64_t significand;
};

#include "numtext/power_of_ten_tables.inc"

// Every power from 10^-5119 to 10^5119 is reachable through the tables.
inline constexpr std::int32_t kScalingBound = 5120;

// Each multiplication or division is rounded under the control word in force.
Extended ScaleByPowerOfTen(Extended v, std::int32_t n);

}  // namespace roots
