// Rounding to a signed 64-bit integer (fistp). Whatever has no such integer,
// NaNs and infinities included, is an invalid operation and gives INT64_MIN,
// the "integer indefinite".
#include "extended/soft/internal.h"

namespace roots::soft {

using namespace detail;

namespace {
constexpr std::int64_t kIndefinite = INT64_MIN;
constexpr std::uint64_t kMagnitudeOfMin = std::uint64_t{1} << 63;  // |INT64_MIN|
}  // namespace

std::int64_t RoundToInt64(Float80 a, UnitState& unit) {
    const Kind ka = Classify(a);
    if (ka == Kind::kUnsupported || IsNaN(ka) || ka == Kind::kInfinity) {
        unit.status |= fp::kInvalid;
        return kIndefinite;
    }
    if (ka == Kind::kZero) return 0;  // fistp raises no denormal condition

    const Unpacked x = Unpack(a);
    if (x.exponent - kBias >= 64) {
        unit.status |= fp::kInvalid;
        return kIndefinite;
    }
    const IntegerPart integer = RoundToInteger(x, unit);
    const std::uint64_t limit = x.sign ? kMagnitudeOfMin : kMagnitudeOfMin - 1;
    if (integer.magnitude > limit) {
        unit.status |= fp::kInvalid;
        return kIndefinite;
    }
    if (integer.inexact) unit.status |= fp::kInexact;
    const std::uint64_t bits = x.sign ? 0 - integer.magnitude : integer.magnitude;  // two's complement
    return static_cast<std::int64_t>(bits);
}

}  // namespace roots::soft
