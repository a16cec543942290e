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
    std::int32_t exponent = x.exponent - y.exponent + kExponentBias;
    const SignificandQuotient q = DivideSignificands(x.significand, y.significand, exponent);
    return RoundPackToFloat80(sign, exponent, q.quotient, q.extra, unit);
}

}  // namespace roots::soft::detail
