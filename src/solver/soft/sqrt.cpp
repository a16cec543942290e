// Square root: the integer square root of the significand, scaled so that the
// root has 64 bits, then one rounding. The remainder decides the half bit: an
// exact half never occurs, so the sticky bit is set whenever the half bit is.
#include "solver/soft/internal.h"

namespace roots::soft {

using namespace detail;

Float80 Sqrt(Float80 a, UnitState& unit) {
    const Kind ka = Classify(a);
    if (ka == Kind::kUnsupported) return InvalidResult(unit);
    if (IsNaN(ka)) return PropagateNaN(a, unit);
    if (ka == Kind::kZero) return a;  // sqrt(-0) = -0
    if (SignOf(a)) return InvalidResult(unit);
    if (ka == Kind::kInfinity) return a;
    if (ka == Kind::kDenormal) unit.status |= fp::kDenormal;

    const Unpacked x = Unpack(a);
    const std::int32_t unbiased = x.exponent - kBias;
    // Radicand R with sqrt(R) in [2^63, 2^64): significand · 2^63 for an even
    // exponent, significand · 2^64 for an odd one.
    U128 radicand = (unbiased & 1) == 0 ? U128{x.significand >> 1, x.significand << 63} : U128{x.significand, 0};
    const std::int32_t exponent = kBias + (unbiased >> 1);  // floor(unbiased / 2)

    // Digit-by-digit root, two radicand bits per root bit.
    U128 remainder{0, 0};
    std::uint64_t root = 0;
    for (int i = 0; i < 64; ++i) {
        remainder = ShiftLeft(remainder, 2);
        remainder.low |= radicand.high >> 62;
        radicand = ShiftLeft(radicand, 2);
        const U128 trial{root >> 62, (root << 2) | 1};
        root <<= 1;
        if (!LessThan(remainder, trial)) {
            remainder = Subtract(remainder, trial);
            root |= 1;
        }
    }
    // sqrt(R) >= root + 1/2  <=>  R - root^2 > root.
    const bool half = LessThan({0, root}, remainder);
    const bool sticky = remainder.high != 0 || remainder.low != 0;
    const std::uint64_t extra = half ? (kIntegerBit | 1) : (sticky ? 1u : 0u);
    return RoundPackToFloat80(false, exponent, root, extra, unit);
}

}  // namespace roots::soft
