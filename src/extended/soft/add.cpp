// Addition and subtraction: the exact sum, aligned in 128 bits, then one
// rounding. Subtraction is addition of the negated operand, except that a NaN
// operand keeps its own sign.
#include "extended/soft/internal.h"

#include <utility>

namespace roots::soft {
namespace {

using namespace detail;

// a + b, with b's sign flipped when negateB.
Float80 AddSigned(Float80 a, Float80 b, bool negateB, UnitState& unit) {
    const Kind ka = Classify(a);
    const Kind kb = Classify(b);
    if (ka == Kind::kUnsupported || kb == Kind::kUnsupported) return InvalidResult(unit);
    if (IsNaN(ka) || IsNaN(kb)) return PropagateNaN(a, b, unit);
    if (ka == Kind::kDenormal || kb == Kind::kDenormal) unit.status |= fp::kDenormal;

    const bool signA = SignOf(a);
    const bool signB = SignOf(b) != negateB;
    if (ka == Kind::kInfinity || kb == Kind::kInfinity) {
        if (ka == Kind::kInfinity && kb == Kind::kInfinity && signA != signB) return InvalidResult(unit);
        return Infinity(ka == Kind::kInfinity ? signA : signB);
    }
    // An exact zero sum is +0, or -0 when rounding down; -0 + -0 is -0.
    const bool zeroSign = RoundingOf(unit) == Rounding::kDown;
    if (ka == Kind::kZero && kb == Kind::kZero) return Zero(signA == signB ? signA : zeroSign);
    // x + 0 is x, but rounded: to the precision control, and a denormal goes
    // through the rounding step too.
    if (kb == Kind::kZero) {
        const Unpacked x = Unpack(a);
        return RoundPackToFloat80(signA, x.exponent, x.significand, 0, unit);
    }
    if (ka == Kind::kZero) {
        const Unpacked y = Unpack(b);
        return RoundPackToFloat80(signB, y.exponent, y.significand, 0, unit);
    }

    Unpacked x = Unpack(a);
    Unpacked y = Unpack(b);
    x.sign = signA;
    y.sign = signB;
    // x is the operand of larger magnitude.
    if (x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand)) std::swap(x, y);
    const U128 larger{x.significand, 0};
    const U128 smaller = ShiftRightJamming({y.significand, 0}, x.exponent - y.exponent);
    std::int32_t exponent = x.exponent;

    if (x.sign == y.sign) {
        U128 sum{larger.high + smaller.high, smaller.low};
        if (sum.high < larger.high) {  // carry into bit 64
            sum = ShiftRightJamming(sum, 1);
            sum.high |= kIntegerBit;
            ++exponent;
        }
        return RoundPackToFloat80(x.sign, exponent, sum.high, sum.low, unit);
    }

    U128 difference = Subtract(larger, smaller);
    if (difference.high == 0 && difference.low == 0) return Zero(zeroSign);
    const int shift = LeadingZeros(difference);
    difference = ShiftLeft(difference, shift);
    return RoundPackToFloat80(x.sign, exponent - shift, difference.high, difference.low, unit);
}

}  // namespace

Float80 Add(Float80 a, Float80 b, UnitState& unit) { return AddSigned(a, b, false, unit); }
Float80 Sub(Float80 a, Float80 b, UnitState& unit) { return AddSigned(a, b, true, unit); }

}  // namespace roots::soft
