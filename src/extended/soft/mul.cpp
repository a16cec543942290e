// Multiplication: the exact 128-bit product of the significands, one rounding.
#include "extended/soft/internal.h"

namespace roots::soft::detail {

// Settles the special operands first, so that Unpack sees only finite non-zero values; a zero
// would leave it no set bit to normalise.
Float80 MulGeneral(Float80 a, Float80 b, UnitState& unit) {
    const Kind ka = Classify(a);
    const Kind kb = Classify(b);
    if (ka == Kind::kUnsupported || kb == Kind::kUnsupported) return InvalidResult(unit);
    if (IsNaN(ka) || IsNaN(kb)) return PropagateNaN(a, b, unit);

    const bool sign = SignOf(a) != SignOf(b);
    if (ka == Kind::kInfinity || kb == Kind::kInfinity) {
        if (ka == Kind::kZero || kb == Kind::kZero) return InvalidResult(unit);  // 0 · inf
        if (ka == Kind::kDenormal || kb == Kind::kDenormal) unit.status |= fp::kDenormal;
        return Infinity(sign);
    }
    // Comes before the zero return because zero times a denormal still raises denormal.
    if (ka == Kind::kDenormal || kb == Kind::kDenormal) unit.status |= fp::kDenormal;
    if (ka == Kind::kZero || kb == Kind::kZero) return Zero(sign);

    const Unpacked x = Unpack(a);
    const Unpacked y = Unpack(b);
    // Both exponents carry the bias, so one is taken off: 1.5 · 1.5 gives 0x3FFF here, and
    // MultiplySignificands makes it 0x4000 since 2.25 is at least 2.
    std::int32_t exponent = x.exponent + y.exponent - kExponentBias;
    const significand::SplitProduct p = MultiplySignificands(x.significand, y.significand, exponent);
    return RoundPackToFloat80(sign, exponent, p.kept, p.rest, unit);
}

}  // namespace roots::soft::detail
