// The rounding step every operation of the unit ends in, in general: any
// precision, any rounding control, denormal and overflowing results. Its
// common case (RoundNormalToNearest, in float80.h) is inline, and the inline
// operations take it too; both round by the rule of extended/significand.h
// and report a loss through RaiseInexactIf.
#include "extended/soft/internal.h"

namespace roots::soft::detail {
namespace {

// The part of (significand, extra) below the last kept bit, as the rounding
// takes it: the kept bits (their last one decides a tie) and the rest.
struct Discarded {
    std::uint64_t kept;
    std::uint64_t rest;
};

Discarded Split(std::uint64_t significand, std::uint64_t extra, int dropped) {
    if (dropped == 0) return {significand, extra};
    // Below the dropped bits of significand, extra only counts as sticky.
    return {significand >> dropped, (significand << (64 - dropped)) | (extra != 0 ? 1u : 0u)};
}

}  // namespace

bool RoundsAway(Rounding mode, bool sign, std::uint64_t kept, std::uint64_t rest) {
    switch (mode) {
        case Rounding::kNearestEven: return significand::RoundsUpToNearestEven(kept, rest);
        case Rounding::kDown: return sign && rest != 0;
        case Rounding::kUp: return !sign && rest != 0;
        case Rounding::kTowardZero: return false;
    }
    return false;
}

Rounded RoundToDestination(const Destination& to, bool sign, std::int32_t exponent, std::uint64_t significand,
                           std::uint64_t extra, UnitState& unit) {
    const Rounding mode = RoundingOf(unit);
    const int dropped = 64 - to.precision;
    const std::uint64_t lastUnit = std::uint64_t{1} << dropped;

    // Tininess is judged after rounding, as the x87 does: a value just below
    // the smallest normal that rounds up to it with an unbounded exponent is
    // not tiny.
    bool tiny = false;
    if (exponent < to.minExponent) {
        tiny = true;
        if (exponent == to.minExponent - 1 && (significand | (lastUnit - 1)) == ~std::uint64_t{0}) {
            const Discarded d = Split(significand, extra, dropped);
            if (RoundsAway(mode, sign, d.kept, d.rest)) tiny = false;
        }
        const U128 shifted = ShiftRightJamming({significand, extra}, to.minExponent - exponent);
        significand = shifted.high;
        extra = shifted.low;
        exponent = to.minExponent;
    }

    const Discarded d = Split(significand, extra, dropped);
    const bool inexact = d.rest != 0;
    significand::Normalised kept{significand & ~(lastUnit - 1), exponent};
    if (RoundsAway(mode, sign, d.kept, d.rest)) kept = significand::AddLastPlace(kept, lastUnit);
    RaiseInexactIf(inexact, unit);
    if (tiny && inexact) unit.status |= fp::kUnderflow;
    exponent = kept.exponent;

    if (kept.significand != 0 && exponent > to.maxExponent) {
        unit.status |= fp::kOverflow;
        RaiseInexactIf(true, unit);
        const bool toInfinity = mode == Rounding::kNearestEven || (mode == Rounding::kUp && !sign) ||
                                (mode == Rounding::kDown && sign);
        if (toInfinity) return {sign, to.maxExponent + 1, kIntegerBit, true};
        return {sign, to.maxExponent, ~(lastUnit - 1), false};  // the largest finite value
    }
    return {sign, exponent, kept.significand, false};
}

Float80 RoundPackToFloat80General(bool sign, std::int32_t exponent, std::uint64_t significand, std::uint64_t extra,
                                  UnitState& unit) {
    const Rounded r = RoundToDestination(ExtendedDestination(unit), sign, exponent, significand, extra, unit);
    if (r.infinite) return Infinity(sign);
    if (r.significand == 0) return Zero(sign);
    return Pack(sign, (r.significand & kIntegerBit) != 0 ? r.exponent : 0, r.significand);
}

IntegerPart RoundToInteger(const Unpacked& x, const UnitState& unit) {
    const std::int32_t fractionBits = 63 - (x.exponent - kExponentBias);  // bits of the significand below the point
    if (fractionBits <= 0) return {x.significand, false};
    const IntegerAndRest split = SplitAtPoint(x.significand, fractionBits);
    const bool up = RoundsAway(RoundingOf(unit), x.sign, split.integer, split.rest);
    return {split.integer + (up ? 1u : 0u), split.rest != 0};
}

}  // namespace roots::soft::detail
