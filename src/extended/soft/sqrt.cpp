// Square root: the integer square root of the significand, scaled so that the
// root has 64 bits, then one rounding. The remainder decides the half bit: an
// exact half never occurs, so the sticky bit is set whenever the half bit is.
#include "extended/soft/internal.h"

#include <array>
#include <cstddef>

namespace roots::soft {

using namespace detail;

namespace {

// floor(sqrt(n)), digit by digit: two bits of n per bit of the root. Slow,
// but plainly right: it makes the table of first estimates below.
constexpr std::uint64_t SquareRootByDigits(std::uint64_t n) {
    std::uint64_t remainder = 0;
    std::uint64_t root = 0;
    for (int i = 0; i < 32; ++i) {
        remainder = (remainder << 2) | (n >> 62);
        n <<= 2;
        root <<= 1;
        const std::uint64_t trial = (root << 1) | 1;
        if (remainder >= trial) {
            remainder -= trial;
            root |= 1;
        }
    }
    return root;
}

// For n in [2^62, 2^64), by its top six bits i (16 to 63): a root estimate
// at least sqrt(n), isqrt((i + 1) · 2^58 - 1) + 1, too large by at most
// sqrt((i + 1) / i) - 1 < 2^-5 of it.
constexpr int kEstimateShift = 58;
constexpr auto kRootEstimates = [] {
    std::array<std::uint64_t, 48> estimates{};
    for (std::size_t i = 16; i < 64; ++i) {
        estimates[i - 16] = SquareRootByDigits((std::uint64_t{i + 1} << kEstimateShift) - 1) + 1;
    }
    return estimates;
}();

// floor(sqrt(n)) for n in [2^62, 2^64). Newton's step x -> (x + n / x) / 2
// from above stays at or above the root and squares the relative error
// (roughly halved): 2^-5, 2^-11, 2^-23, 2^-47, so after three steps x is the
// root or one above it. After the first step x < 2^32, so x · x fits.
std::uint64_t SquareRoot64(std::uint64_t n) {
    std::uint64_t x = kRootEstimates[static_cast<std::size_t>(n >> kEstimateShift) - 16];
    x = (x + n / x) >> 1;
    x = (x + n / x) >> 1;
    x = (x + n / x) >> 1;
    if (x * x > n) --x;
    return x;
}

// floor(sqrt(r)) for r in [2^126, 2^128), and r - root^2.
struct Root {
    std::uint64_t root;
    U128 remainder;
};

Root SquareRoot128(U128 r) {
    // y = floor(sqrt(r.high)) · 2^32 is below sqrt(r) by less than 2^32 and
    // at least 2^63, so one Newton step y + (r - y^2) / 2y overshoots by less
    // than (2^32)^2 / 2^64 = 1: its floor is floor(sqrt(r)) or one more (the
    // loop upwards is a guard that the bound never needs). r - y^2 is below
    // 2^34 · y, so the division's quotient fits.
    const std::uint64_t y = SquareRoot64(r.high) << 32;
    const Quotient step = Divide128By64(Subtract(r, Multiply64(y, y)), y);
    std::uint64_t root = y + (step.quotient >> 1);
    if (root < y) root = ~std::uint64_t{0};  // sqrt(r) < 2^64
    U128 square = Multiply64(root, root);
    while (LessThan(r, square)) {
        --root;
        square = Multiply64(root, root);
    }
    U128 remainder = Subtract(r, square);
    // (root + 1)^2 <= r  <=>  r - root^2 >= 2 root + 1
    while (LessThan({root >> 63, root << 1}, remainder)) {
        remainder = Subtract(remainder, {root >> 63, (root << 1) | 1});
        ++root;
    }
    return {root, remainder};
}

}  // namespace

Float80 Sqrt(Float80 a, UnitState& unit) {
    const Kind ka = Classify(a);
    if (ka == Kind::kUnsupported) return InvalidResult(unit);
    if (IsNaN(ka)) return PropagateNaN(a, unit);
    if (ka == Kind::kZero) return a;  // sqrt(-0) = -0
    if (SignOf(a)) return InvalidResult(unit);
    if (ka == Kind::kInfinity) return a;
    if (ka == Kind::kDenormal) unit.status |= fp::kDenormal;

    const Unpacked x = Unpack(a);
    const std::int32_t unbiased = x.exponent - kExponentBias;
    // Radicand with its root in [2^63, 2^64): significand · 2^63 for an even
    // exponent, significand · 2^64 for an odd one.
    const U128 radicand = (unbiased & 1) == 0 ? U128{x.significand >> 1, x.significand << 63} : U128{x.significand, 0};
    const std::int32_t exponent = kExponentBias + (unbiased >> 1);  // floor(unbiased / 2)

    const Root r = SquareRoot128(radicand);
    // sqrt(R) >= root + 1/2  <=>  R - root^2 > root.
    const bool half = LessThan({0, r.root}, r.remainder);
    const bool sticky = r.remainder.high != 0 || r.remainder.low != 0;
    const std::uint64_t extra = half ? (kIntegerBit | 1) : (sticky ? 1u : 0u);
    return RoundPackToFloat80(false, exponent, r.root, extra, unit);
}

}  // namespace roots::soft
