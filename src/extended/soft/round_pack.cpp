// The rounding step every operation of the unit ends in: the only place where
// a result loses bits, and where inexact, underflow and overflow are raised.
#include "extended/soft/internal.h"

namespace roots::soft::detail {
namespace {

// The part of (significand, extra) below the last kept bit.
struct Discarded {
    bool lsb;     // the last kept bit
    bool half;    // the first discarded bit
    bool sticky;  // any discarded bit after it
};

Discarded Split(std::uint64_t significand, std::uint64_t extra, int dropped) {
    if (dropped == 0) return {(significand & 1) != 0, (extra >> 63) != 0, (extra << 1) != 0};
    const std::uint64_t below = significand & ((std::uint64_t{1} << (dropped - 1)) - 1);
    return {((significand >> dropped) & 1) != 0, ((significand >> (dropped - 1)) & 1) != 0,
            below != 0 || extra != 0};
}

}  // namespace

bool RoundsAway(Rounding mode, bool sign, bool lsb, bool half, bool sticky) {
    switch (mode) {
        case Rounding::kNearestEven: return half && (sticky || lsb);
        case Rounding::kDown: return sign && (half || sticky);
        case Rounding::kUp: return !sign && (half || sticky);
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
            if (RoundsAway(mode, sign, d.lsb, d.half, d.sticky)) tiny = false;
        }
        const U128 shifted = ShiftRightJamming({significand, extra}, to.minExponent - exponent);
        significand = shifted.high;
        extra = shifted.low;
        exponent = to.minExponent;
    }

    const Discarded d = Split(significand, extra, dropped);
    const bool inexact = d.half || d.sticky;
    std::uint64_t kept = significand & ~(lastUnit - 1);
    if (RoundsAway(mode, sign, d.lsb, d.half, d.sticky)) {
        kept += lastUnit;
        if (kept == 0) {  // carried out of bit 63
            kept = kIntegerBit;
            ++exponent;
        }
    }
    if (inexact) unit.status |= fp::kInexact;
    if (tiny && inexact) unit.status |= fp::kUnderflow;

    if (kept != 0 && exponent > to.maxExponent) {
        unit.status |= fp::kOverflow | fp::kInexact;
        const bool toInfinity = mode == Rounding::kNearestEven || (mode == Rounding::kUp && !sign) ||
                                (mode == Rounding::kDown && sign);
        if (toInfinity) return {sign, to.maxExponent + 1, kIntegerBit, true};
        return {sign, to.maxExponent, ~(lastUnit - 1), false};  // the largest finite value
    }
    return {sign, exponent, kept, false};
}

Float80 RoundPackToFloat80General(bool sign, std::int32_t exponent, std::uint64_t significand, std::uint64_t extra,
                                  UnitState& unit) {
    const Rounded r = RoundToDestination(ExtendedDestination(unit), sign, exponent, significand, extra, unit);
    if (r.infinite) return Infinity(sign);
    if (r.significand == 0) return Zero(sign);
    return Pack(sign, (r.significand & kIntegerBit) != 0 ? r.exponent : 0, r.significand);
}

IntegerPart RoundToInteger(const Unpacked& x, const UnitState& unit) {
    const std::int32_t fractionBits = 63 - (x.exponent - kBias);  // bits of the significand below the point
    if (fractionBits <= 0) return {x.significand, false};
    std::uint64_t integer = 0;
    Discarded d{false, false, true};  // below 1/2: only sticky
    if (fractionBits < 64) {
        integer = x.significand >> fractionBits;
        d = Split(x.significand, 0, fractionBits);
    } else if (fractionBits == 64) {
        d = {false, true, (x.significand << 1) != 0};
    }
    if (RoundsAway(RoundingOf(unit), x.sign, d.lsb, d.half, d.sticky)) ++integer;
    return {integer, d.half || d.sticky};
}

}  // namespace roots::soft::detail
