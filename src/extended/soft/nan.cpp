// NaN results: which operand's NaN an operation passes on, made quiet. Of two
// NaNs of the same kind the x87 passes on the larger significand, and of two
// equal significands the positive NaN.
#include "extended/soft/internal.h"

namespace roots::soft::detail {
namespace {

Float80 Quiet(Float80 x) { return {x.signAndExponent, x.significand | kQuietBit}; }

}  // namespace

Float80 PropagateNaN(Float80 a, Float80 b, UnitState& unit) {
    const Kind ka = Classify(a);
    const Kind kb = Classify(b);
    if (ka == Kind::kSignalingNaN || kb == Kind::kSignalingNaN) unit.status |= fp::kInvalid;
    if (IsNaN(ka) && IsNaN(kb)) {
        if (ka != kb) return Quiet(ka == Kind::kQuietNaN ? a : b);
        if (a.significand != b.significand) return Quiet(a.significand > b.significand ? a : b);
        return Quiet(SignOf(a) ? b : a);  // equal significands: the positive one, in either order
    }
    return Quiet(IsNaN(ka) ? a : b);
}

Float80 PropagateNaN(Float80 a, UnitState& unit) {
    if (Classify(a) == Kind::kSignalingNaN) unit.status |= fp::kInvalid;
    return Quiet(a);
}

}  // namespace roots::soft::detail
