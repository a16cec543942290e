// Division: 64 quotient bits by long division, then the half bit and the
// remainder as sticky, one rounding.
#include "solver/soft/internal.h"

namespace roots::soft {

using namespace detail;

Float80 Div(Float80 a, Float80 b, UnitState& unit) {
    const Kind ka = Classify(a);
    const Kind kb = Classify(b);
    if (ka == Kind::kUnsupported || kb == Kind::kUnsupported) return InvalidResult(unit);
    if (IsNaN(ka) || IsNaN(kb)) return PropagateNaN(a, b, unit);

    const bool sign = SignOf(a) != SignOf(b);
    if (ka == Kind::kInfinity && kb == Kind::kInfinity) return InvalidResult(unit);
    if (ka == Kind::kZero && kb == Kind::kZero) return InvalidResult(unit);
    // A division by zero raises only zero-divide, even of a denormal.
    if (kb == Kind::kZero && ka != Kind::kInfinity) {
        unit.status |= fp::kZeroDivide;
        return Infinity(sign);
    }
    if (ka == Kind::kDenormal || kb == Kind::kDenormal) unit.status |= fp::kDenormal;
    if (ka == Kind::kInfinity) return Infinity(sign);
    if (kb == Kind::kInfinity) return Zero(sign);
    if (ka == Kind::kZero) return Zero(sign);

    const Unpacked x = Unpack(a);
    const Unpacked y = Unpack(b);
    // The remainder has 65 bits: remainder + remainderTop · 2^64.
    std::uint64_t remainder = x.significand;
    bool remainderTop = false;
    std::int32_t exponent = x.exponent - y.exponent + kBias;
    if (x.significand < y.significand) {  // quotient below 1: take one more dividend bit
        remainderTop = true;               // bit 63 of a normalised significand
        remainder <<= 1;
        --exponent;
    }
    std::uint64_t quotient = 0;
    for (int i = 0; i < 64; ++i) {
        const bool bit = remainderTop || remainder >= y.significand;
        if (bit) remainder -= y.significand;
        quotient = (quotient << 1) | (bit ? 1u : 0u);
        remainderTop = (remainder >> 63) != 0;
        remainder <<= 1;
    }
    const bool half = remainderTop || remainder >= y.significand;
    if (half) remainder -= y.significand;
    const std::uint64_t extra = (half ? kIntegerBit : 0) | (remainder != 0 ? 1u : 0u);
    return RoundPackToFloat80(sign, exponent, quotient, extra, unit);
}

}  // namespace roots::soft
