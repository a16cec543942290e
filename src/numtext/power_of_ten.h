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

#include "extended/extended.h"
#include "extended/integer_rounding.h"

#include <array>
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

namespace detail {
// The tables as values: kFineTable[i] = 10^i, kMiddleTable[j - 1] = 10^(32 j),
// kCoarseTable[k - 1] = 10^(512 k). Set up before main; not for use by other
// static initialisers.
extern const std::array<Extended, 32> kFineTable;
extern const std::array<Extended, 15> kMiddleTable;
extern const std::array<Extended, 9> kCoarseTable;
}  // namespace detail

// |n| < kScalingBound as the indices of its three table entries:
// 10^|n| = 10^fine · 10^(32 middle) · 10^(512 coarse).
//   1234 -> fine 18, middle 6, coarse 2   (18 + 192 + 1024)
struct PowerOfTenIndices {
    std::uint32_t fine;    // 0..31
    std::uint32_t middle;  // 0..15
    std::uint32_t coarse;  // 0..9
};

constexpr PowerOfTenIndices SplitPowerOfTen(std::int32_t n) {
    const std::uint32_t m = n > 0 ? static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(-n);
    return {m % 32, (m / 32) % 16, m / 512};
}

// Inline: passing an extended value through memory to a call is slow. In
// WebAssembly always: its optimiser left it a call, a thirtieth of the
// calculation there. Natively the compiler decides better itself: forced,
// the calculation took 4% longer with either unit.
#if defined(__wasm__)
#define ROOTS_SCALING_INLINE [[gnu::always_inline]] inline
#else
#define ROOTS_SCALING_INLINE inline
#endif

// Each multiplication or division is rounded under the control word in force.
ROOTS_SCALING_INLINE Extended ScaleByPowerOfTen(Extended v, std::int32_t n) {
    if (n == 0) return v;
    if (n >= kScalingBound) return Extended::FromBits(0x7FFF, kIntegerBit);
    if (n <= -kScalingBound) return Extended();

    const auto [i, j, k] = SplitPowerOfTen(n);
    if (n > 0) {
        v = Mul(v, detail::kFineTable[i]);
        if (j != 0) v = Mul(v, detail::kMiddleTable[j - 1]);
        if (k != 0) v = Mul(v, detail::kCoarseTable[k - 1]);
    } else {
        v = Div(v, detail::kFineTable[i]);
        if (j != 0) v = Div(v, detail::kMiddleTable[j - 1]);
        if (k != 0) v = Div(v, detail::kCoarseTable[k - 1]);
    }
    return v;
}

// Calls step(entry, divide) for each table entry, as an integer for the
// conversion's integer path, that ScaleByPowerOfTen(v, n) multiplies by
// (n > 0) or divides by (n < 0), in order, for |n| < kScalingBound, until a
// step returns false; returns false then. 10^0, which changes nothing, is left
// out: 0 to 3 steps.
template <typename Step>
bool ForEachPowerOfTenFactor(std::int32_t n, Step step) {
    if (n == 0) return true;
    const bool divide = n < 0;
    const auto [i, j, k] = SplitPowerOfTen(n);
    const auto entry = [](const PowerOfTenBits& bits) {
        return NormalExtended{bits.significand, static_cast<std::int32_t>(bits.exponentField) - kExponentBias};
    };
    if (i != 0 && !step(entry(kFinePowers[i]), divide)) return false;
    if (j != 0 && !step(entry(kMiddlePowers[j - 1]), divide)) return false;
    if (k != 0 && !step(entry(kCoarsePowers[k - 1]), divide)) return false;
    return true;
}

}  // namespace roots
