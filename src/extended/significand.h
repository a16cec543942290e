// The extended format's significand and its one rounding to nearest, ties to
// even, in integer arithmetic: what the software unit's operations and the
// conversion's integer path apply whenever they round to nearest. Nothing here
// raises a condition; the caller knows where its conditions go.
//
// A value to be rounded is split at the rounding point into the kept bits and
// the rest below them, the rest scaled so that one half of the last kept place
// is 2^63 (bits further down folded into bit 0, so that they still count):
//   RoundsUpToNearestEven(0b101, 0x8000000000000000) -> true   (a tie, the kept bits odd)
//   RoundsUpToNearestEven(0b100, 0x8000000000000000) -> false  (a tie, even)
//   RoundsUpToNearestEven(0b100, 0x8000000000000001) -> true   (just above the tie)
//   RoundToNearestEven({0xFFFFFFFFFFFFFFFF, 5}, 0xC000000000000000)
//       -> {0x8000000000000000, 6}   (the carry out of the 64 bits)
#pragma once

#include <cstdint>

namespace roots {

// The explicit integer bit of the 64-bit significand: set in every normal value.
inline constexpr std::uint64_t kIntegerBit = 0x8000000000000000ULL;

// The bias of the 15-bit exponent field.
inline constexpr std::int32_t kExponentBias = 16383;

namespace significand {

// A normalised significand (bit 63 set) and its exponent; how the exponent
// is counted (biased or not) is the caller's.
struct Normalised {
    std::uint64_t significand;
    std::int32_t exponent;
};

// The rule itself: up above one half of the last kept place, and at one half
// when the last kept bit is set. In one comparison: the bound is one half,
// or just below it when the kept bits are odd.
constexpr bool RoundsUpToNearestEven(std::uint64_t kept, std::uint64_t rest) {
    return rest > kIntegerBit - (kept & 1);
}

// v with lastPlace (a power of two, the value of the last kept bit) added:
// a carry out of the 64 bits leaves 2^64, which is 2^63 one binade up.
constexpr Normalised AddLastPlace(Normalised v, std::uint64_t lastPlace) {
    v.significand += lastPlace;
    if (v.significand == 0) {
        v.significand = kIntegerBit;
        ++v.exponent;
    }
    return v;
}

// v + rest / 2^64 rounded to its 64 bits, to nearest, ties to even.
constexpr Normalised RoundToNearestEven(Normalised v, std::uint64_t rest) {
    return RoundsUpToNearestEven(v.significand, rest) ? AddLastPlace(v, 1) : v;
}

// The product of two normalised significands, [2^126, 2^128) in (high, low),
// as the 64 bits to keep and the rest: product = (kept + rest / 2^64) ·
// 2^(63 + exponentCarry), exponentCarry 1 when the product reaches 2^127.
struct SplitProduct {
    std::uint64_t kept;
    std::uint64_t rest;
    std::int32_t exponentCarry;
};

constexpr SplitProduct SplitSignificandProduct(std::uint64_t high, std::uint64_t low) {
    if ((high & kIntegerBit) != 0) return {high, low, 1};
    return {(high << 1) | (low >> 63), low << 1, 0};
}

// The rest of a quotient whose remainder is remainder (below divisor): one
// half (bit 63) when remainder / divisor is at least 1/2, and bit 0 when it is
// anything but 0 or exactly 1/2. Enough for every rounding of the quotient.
constexpr std::uint64_t RestOfQuotient(std::uint64_t remainder, std::uint64_t divisor) {
    const std::uint64_t toNext = divisor - remainder;  // > 0
    const bool half = remainder >= toNext;
    const bool sticky = half ? remainder != toNext : remainder != 0;
    return (half ? kIntegerBit : 0) | (sticky ? 1u : 0u);
}

}  // namespace significand
}  // namespace roots
