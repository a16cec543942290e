// Rounding to an integer value, kept in the extended format (frndint). The
// precision control does not apply; a tiny value gives a signed zero or one.
#include "extended/soft/internal.h"

#include <bit>

namespace roots::soft {

using namespace detail;

Float80 RoundToIntegral(Float80 a, UnitState& unit) {
    const Kind ka = Classify(a);
    if (ka == Kind::kUnsupported) return InvalidResult(unit);
    if (IsNaN(ka)) return PropagateNaN(a, unit);
    if (ka == Kind::kZero || ka == Kind::kInfinity) return a;
    if (ka == Kind::kDenormal) unit.status |= fp::kDenormal;

    const Unpacked x = Unpack(a);
    if (x.exponent - kBias >= 63) return a;  // no fraction bits
    const IntegerPart integer = RoundToInteger(x, unit);
    if (integer.inexact) unit.status |= fp::kInexact;
    if (integer.magnitude == 0) return Zero(x.sign);
    const int shift = std::countl_zero(integer.magnitude);
    return Pack(x.sign, kBias + 63 - shift, integer.magnitude << shift);
}

}  // namespace roots::soft
