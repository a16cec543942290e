// Division: the 64-bit quotient of the significands, its next bit and whether
// anything remains, then one rounding.
#include "extended/soft/internal.h"

namespace roots::soft::detail {

Float80 DivGeneral(Float80 a, Float80 b, UnitState& unit) {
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
    const std::uint64_t divisor = y.significand;
    std::int32_t exponent = x.exponent - y.exponent + kBias;
    std::uint64_t quotient = 0;
    bool half = false;
    bool sticky = false;
    if (x.significand < divisor) {
        // Quotient below 1: x · 2^64 / y has exactly 64 bits; the remainder
        // against y/2 gives the half bit.
        const Quotient q = Divide128By64({x.significand, 0}, divisor);
        quotient = q.quotient;
        const std::uint64_t rest = divisor - q.remainder;  // > 0
        half = q.remainder >= rest;
        sticky = half ? q.remainder != rest : q.remainder != 0;
        --exponent;
    } else {
        // Quotient in [1, 2): its integer bit, then (x - y) · 2^64 / y gives
        // the 63 fraction bits and the half bit.
        const Quotient q = Divide128By64({x.significand - divisor, 0}, divisor);
        quotient = kIntegerBit | (q.quotient >> 1);
        half = (q.quotient & 1) != 0;
        sticky = q.remainder != 0;
    }
    const std::uint64_t extra = (half ? kIntegerBit : 0) | (sticky ? 1u : 0u);
    return RoundPackToFloat80(sign, exponent, quotient, extra, unit);
}

}  // namespace roots::soft::detail
