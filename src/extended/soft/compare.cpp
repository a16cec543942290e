// Comparisons by value: a pseudo-denormal equals the normal of the same value,
// -0 equals +0, and NaNs are unordered.
#include "extended/soft/internal.h"

#include <climits>

namespace roots::soft {

using namespace detail;

namespace {

// Screens the operands; false when the comparison is unordered. signalling:
// every NaN raises invalid (as fcomi), not only a signalling one (fucomi).
bool Ordered(Kind ka, Kind kb, bool signalling, UnitState& unit) {
    if (ka == Kind::kUnsupported || kb == Kind::kUnsupported) {
        unit.status |= fp::kInvalid;
        return false;
    }
    if (IsNaN(ka) || IsNaN(kb)) {
        if (signalling || ka == Kind::kSignalingNaN || kb == Kind::kSignalingNaN) unit.status |= fp::kInvalid;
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

bool Equal(Float80 a, Float80 b, UnitState& unit) {
    const Kind ka = Classify(a);
    const Kind kb = Classify(b);
    if (!Ordered(ka, kb, false, unit)) return false;
    if (ka == Kind::kZero && kb == Kind::kZero) return true;
    if (SignOf(a) != SignOf(b)) return false;
    const Magnitude ma = MagnitudeOf(a, ka);
    const Magnitude mb = MagnitudeOf(b, kb);
    return ma.exponent == mb.exponent && ma.significand == mb.significand;
}

bool Less(Float80 a, Float80 b, UnitState& unit) {
    const Kind ka = Classify(a);
    const Kind kb = Classify(b);
    if (!Ordered(ka, kb, true, unit)) return false;
    if (ka == Kind::kZero && kb == Kind::kZero) return false;
    if (SignOf(a) != SignOf(b)) return SignOf(a);
    const Magnitude ma = MagnitudeOf(a, ka);
    const Magnitude mb = MagnitudeOf(b, kb);
    return SignOf(a) ? Below(mb, ma) : Below(ma, mb);
}

}  // namespace roots::soft
