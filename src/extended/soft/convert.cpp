// Conversions between the extended format and doubles or integers: loading is
// exact, storing to a double rounds once with gradual underflow.
#include "extended/soft/internal.h"

#include <bit>

namespace roots::soft {

using namespace detail;

namespace {
constexpr std::uint64_t kDoubleSign = 0x8000000000000000ULL;
constexpr std::uint64_t kDoubleExponentMask = 0x7FF0000000000000ULL;
constexpr std::uint64_t kDoubleFractionMask = 0x000FFFFFFFFFFFFFULL;
constexpr std::uint64_t kDoubleQuietBit = 0x0008000000000000ULL;
constexpr std::uint64_t kDoubleDefaultNaN = 0xFFF8000000000000ULL;
constexpr int kDoubleBias = 1023;
constexpr int kDroppedBits = 11;  // 64 - 53
}  // namespace

Float80 FromDoubleBits(std::uint64_t doubleBits, UnitState& unit) {
    const bool sign = (doubleBits & kDoubleSign) != 0;
    const auto field = static_cast<std::int32_t>((doubleBits & kDoubleExponentMask) >> 52);
    const std::uint64_t fraction = doubleBits & kDoubleFractionMask;
    if (field == 0x7FF) {
        if (fraction == 0) return Infinity(sign);
        // A signalling NaN is made quiet on loading.
        if ((fraction & kDoubleQuietBit) == 0) unit.status |= fp::kInvalid;
        return Pack(sign, kMaxExponentField, kIntegerBit | kQuietBit | (fraction << kDroppedBits));
    }
    if (field == 0) {
        if (fraction == 0) return Zero(sign);
        // A denormal double is a normal extended value: fraction · 2^-1074.
        unit.status |= fp::kDenormal;
        const int shift = std::countl_zero(fraction);
        return Pack(sign, kExponentBias + 63 - 1074 - shift, fraction << shift);
    }
    return Pack(sign, field - kDoubleBias + kExponentBias, kIntegerBit | (fraction << kDroppedBits));
}

Float80 FromInt64(std::int64_t i) {
    if (i == 0) return Zero(false);
    const bool sign = i < 0;
    const auto bits = static_cast<std::uint64_t>(i);
    const std::uint64_t magnitude = sign ? 0 - bits : bits;
    const int shift = std::countl_zero(magnitude);
    return Pack(sign, kExponentBias + 63 - shift, magnitude << shift);
}

std::uint64_t StoreToDoubleBits(Float80 a, UnitState& unit) {
    // The common case first: to nearest, a normal value whose double is
    // normal and cannot overflow, even when it rounds up into the next
    // binade. The 11 dropped bits decide alone.
    const std::int32_t e = ExponentOf(a);
    if (RoundingOf(unit) == Rounding::kNearestEven && e >= kDoubleMinExponent && e < kDoubleMaxExponent &&
        (a.significand & kIntegerBit) != 0) {
        std::uint64_t kept = a.significand >> kDroppedBits;  // bit 52 is the integer bit
        const std::uint64_t rest = a.significand << (64 - kDroppedBits);
        RaiseInexactIf(rest != 0, unit);
        if (significand::RoundsUpToNearestEven(kept, rest)) ++kept;  // a carry reaches bit 53
        // The integer bit adds one to the field: a carry into bit 53 adds one more.
        const auto field = static_cast<std::uint64_t>(e - kExponentBias + kDoubleBias - 1);
        return (SignOf(a) ? kDoubleSign : 0) | ((field << 52) + kept);
    }

    const Kind ka = Classify(a);
    const std::uint64_t sign = SignOf(a) ? kDoubleSign : 0;
    switch (ka) {
        case Kind::kUnsupported: unit.status |= fp::kInvalid; return kDoubleDefaultNaN;
        case Kind::kSignalingNaN: unit.status |= fp::kInvalid; [[fallthrough]];
        case Kind::kQuietNaN:
            // The top fraction bits survive; the NaN is made quiet.
            return sign | kDoubleExponentMask | kDoubleQuietBit |
                   ((a.significand >> kDroppedBits) & kDoubleFractionMask);
        case Kind::kInfinity: return sign | kDoubleExponentMask;
        case Kind::kZero: return sign;
        case Kind::kDenormal:  // no denormal condition: fst does not raise it
        case Kind::kNormal: break;
    }

    const Unpacked x = Unpack(a);
    const Rounded r = RoundToDestination(kDoubleDestination, x.sign, x.exponent, x.significand, 0, unit);
    if (r.infinite) return sign | kDoubleExponentMask;
    if ((r.significand & kIntegerBit) == 0) return sign | (r.significand >> kDroppedBits);  // denormal or zero
    const auto field = static_cast<std::uint64_t>(r.exponent - kExponentBias + kDoubleBias);
    return sign | (field << 52) | ((r.significand >> kDroppedBits) & kDoubleFractionMask);
}

}  // namespace roots::soft
