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
    // The common case first: to nearest, a normal value from 1/2 up to below
    // 2^63, whose magnitude rounds to at most 2^63 without leaving 64 bits;
    // only 2^63 itself, for a positive value, does not fit.
    const std::int32_t e = ExponentOf(a) - kExponentBias;  // the value is in [2^e, 2^(e+1))
    if (RoundingOf(unit) == Rounding::kNearestEven && e >= -1 && e <= 62 && (a.significand & kIntegerBit) != 0) {
        const IntegerAndRest split = SplitAtPoint(a.significand, 63 - e);  // 1 to 64 fraction bits
        const bool up = significand::RoundsUpToNearestEven(split.integer, split.rest);
        const std::uint64_t magnitude = split.integer + (up ? 1 : 0);
        if (!SignOf(a) && magnitude > kMagnitudeOfMin - 1) {
            unit.status |= fp::kInvalid;  // and not inexact: nothing is stored
            return kIndefinite;
        }
        RaiseInexactIf(split.rest != 0, unit);
        return static_cast<std::int64_t>(SignOf(a) ? 0 - magnitude : magnitude);
    }

    const Kind ka = Classify(a);
    if (ka == Kind::kUnsupported || IsNaN(ka) || ka == Kind::kInfinity) {
        unit.status |= fp::kInvalid;
        return kIndefinite;
    }
    if (ka == Kind::kZero) return 0;  // fistp raises no denormal condition

    const Unpacked x = Unpack(a);
    if (x.exponent - kExponentBias >= 64) {
        unit.status |= fp::kInvalid;
        return kIndefinite;
    }
    const IntegerPart integer = RoundToInteger(x, unit);
    const std::uint64_t limit = x.sign ? kMagnitudeOfMin : kMagnitudeOfMin - 1;
    if (integer.magnitude > limit) {
        unit.status |= fp::kInvalid;
        return kIndefinite;
    }
    RaiseInexactIf(integer.inexact, unit);
    const std::uint64_t bits = x.sign ? 0 - integer.magnitude : integer.magnitude;  // two's complement
    return static_cast<std::int64_t>(bits);
}

}  // namespace roots::soft
