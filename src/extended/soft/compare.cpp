// The comparison by value: a pseudo-denormal is the normal of the same value,
// -0 is +0, and NaNs are unordered.
#include "extended/soft/internal.h"

#include <climits>

namespace roots::soft {

using namespace detail;

namespace {

// Screens the operands; false when the comparison is unordered. Every NaN
// raises invalid (as fcomi does), not only a signalling one.
bool Ordered(Kind ka, Kind kb, UnitState& unit) {
    if (ka == Kind::kUnsupported || kb == Kind::kUnsupported) {
        unit.status |= fp::kInvalid;
        return false;
    }
    if (IsNaN(ka) || IsNaN(kb)) {
        unit.status |= fp::kInvalid;
        return false;
    }
    if (ka == Kind::kDenormal || kb == Kind::kDenormal) unit.status |= fp::kDenormal;
    return true;
}

// The magnitude as an ordered pair: zero lowest, infinity highest.
struct Magnitude {
    std::int32_t exponent;
    std::uint64_t significand;
};

Magnitude MagnitudeOf(Float80 x, Kind k) {
    if (k == Kind::kZero) return {INT_MIN, 0};
    if (k == Kind::kInfinity) return {INT_MAX, 0};
    const Unpacked u = Unpack(x);
    return {u.exponent, u.significand};
}

bool Below(Magnitude a, Magnitude b) {
    return a.exponent < b.exponent || (a.exponent == b.exponent && a.significand < b.significand);
}

}  // namespace

bool Less(Float80 a, Float80 b, UnitState& unit) {
    const Kind ka = Classify(a);
    const Kind kb = Classify(b);
    if (!Ordered(ka, kb, unit)) return false;
    if (ka == Kind::kZero && kb == Kind::kZero) return false;
    if (SignOf(a) != SignOf(b)) return SignOf(a);
    const Magnitude ma = MagnitudeOf(a, ka);
    const Magnitude mb = MagnitudeOf(b, kb);
    return SignOf(a) ? Below(mb, ma) : Below(ma, mb);
}

}  // namespace roots::soft
