// The software unit on its own, on every processor: golden rows for the
// roundings and conditions that distinguish a correct x87 emulation, each
// worked out from the operands (the differential test covers the bulk on
// x86).
#include "extended/soft/float80.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace roots::soft {
namespace {

// Checks the software arithmetic by passing encoded operands and an explicit unit state to each
// operation, then comparing the exact result bits and the exact set of conditions. The state
// carries the control word in and the raised conditions out, so each table row starts from a state
// of its own and rows cannot affect one another. One test instead runs two routes to the same
// product or quotient and requires them to agree. The remaining tests cover narrowing to double
// and integer, loading, comparison and control words.
constexpr std::uint64_t kTop = 0x8000000000000000ULL;
constexpr Float80 kOne{0x3FFF, kTop};
constexpr Float80 kTwoToMinus64{0x3FBF, kTop};
constexpr Float80 kPlusZero{0x0000, 0};
constexpr Float80 kMinusZero{0x8000, 0};
constexpr Float80 kPlusInf{0x7FFF, kTop};
constexpr Float80 kDefaultNaN{0xFFFF, 0xC000000000000000ULL};
constexpr Float80 kLargest{0x7FFE, ~0ULL};
// The smallest normal is 2^-16382. Exponent field 0 uses the same scale as field 1 but leaves the
// integer bit clear, so the smallest denormal, significand 1, is 2^(-16382 - 63) = 2^-16445.
constexpr Float80 kSmallestNormal{0x0001, kTop};
constexpr Float80 kSmallestDenormal{0x0000, 1};

// Bits 10-11 select the rounding direction and bits 8-9 the precision; the low six bits mask the
// conditions. The words below change one of the two selections each, which lets a row combine
// them: kDoublePrecision | 0x0C00 is 53 bits towards zero.
constexpr std::uint16_t kProgram = 0x137F;      // 64-bit, nearest even
constexpr std::uint16_t kDown = 0x177F;         // towards -inf
constexpr std::uint16_t kUp = 0x1B7F;           // towards +inf
constexpr std::uint16_t kTowardZero = 0x1F7F;
constexpr std::uint16_t kDoublePrecision = 0x127F;  // 53-bit significand
constexpr std::uint16_t kSinglePrecision = 0x107F;  // 24-bit significand

// Short names keep the status column of the tables readable. They are ORed together and compared
// for equality, so O | P demands both conditions and no other.
constexpr unsigned I = fp::kInvalid, D = fp::kDenormal, Z = fp::kZeroDivide, O = fp::kOverflow,
                   U = fp::kUnderflow, P = fp::kInexact;

// Results are compared as this text, so a failure prints readable fields, and encodings that are
// equal in value, such as -0 and +0, still differ. The longest output is 4 + 1 + 16 digits and
// separator plus the terminator, 22 characters, which fits the buffer.
std::string Text(Float80 x) {
    char text[32];
    std::snprintf(text, sizeof text, "%04X:%016llX", x.signAndExponent, static_cast<unsigned long long>(x.significand));
    return text;
}

enum class Op { kAdd, kSub, kMul, kDiv, kSqrt };

struct ArithmeticCase {
    const char* why;
    Op op;
    std::uint16_t controlWord;
    Float80 a;
    // Ignored for kSqrt, whose rows fill it with kPlusZero.
    Float80 b;
    Float80 expected;
    unsigned status;
};

// The unit is passed by reference because the caller reads the conditions from it after the call.
Float80 Apply(Op op, Float80 a, Float80 b, UnitState& unit) {
    switch (op) {
        case Op::kAdd: return Add(a, b, unit);
        case Op::kSub: return Sub(a, b, unit);
        case Op::kMul: return Mul(a, b, unit);
        case Op::kDiv: return Div(a, b, unit);
        case Op::kSqrt: return Sqrt(a, unit);
    }
    // Reached only if op holds a value outside the enumerators.
    return {};
}

TEST(SoftFloat80, ArithmeticRoundsOnceAndRaisesTheX87Conditions) {
    // Tininess is judged after rounding with an unbounded exponent. In the first underflow row the
    // product is (1 + 2^-63)(1 - 2^-63) = 1 - 2^-126 times 2^-16382, which rounds to the smallest
    // normal and so raises only inexact. Halving significand kTop | 3 gives 0x4000000000000001 and
    // a half, a tie that goes to the even ...2. With 24 bits the last kept bit is bit 40 even for
    // denormals: 0x2918 + 0x7FFFFFFFFF = 0x8000002917 exceeds the half 0x8000000000 and rounds up
    // to 0x10000000000.
    const std::vector<ArithmeticCase> cases = {
        // Ties and near-ties at the 64th bit.
        {"1 + 2^-64 is a tie, to even (down)", Op::kAdd, kProgram, kOne, kTwoToMinus64, kOne, P},
        {"(1 + 2^-63) + 2^-64 is a tie, to even (up)", Op::kAdd, kProgram, {0x3FFF, kTop | 1}, kTwoToMinus64,
         {0x3FFF, kTop | 2}, P},
        {"1 + 2^-64 (1 + 2^-63) is above the half", Op::kAdd, kProgram, kOne, {0x3FBF, kTop | 1}, {0x3FFF, kTop | 1}, P},
        {"1 - 2^-65 rounds back to 1", Op::kSub, kProgram, kOne, {0x3FBE, kTop}, kOne, P},
        {"1 - 2^-65 towards zero is the value below 1", Op::kSub, kTowardZero, kOne, {0x3FBE, kTop},
         {0x3FFE, ~0ULL}, P},
        // Signed zeros.
        {"x - x is +0", Op::kSub, kProgram, kOne, kOne, kPlusZero, 0},
        {"x - x is -0 rounding down", Op::kSub, kDown, kOne, kOne, kMinusZero, 0},
        {"-0 + -0 is -0", Op::kAdd, kProgram, kMinusZero, kMinusZero, kMinusZero, 0},
        {"-0 + +0 is +0", Op::kAdd, kProgram, kMinusZero, kPlusZero, kPlusZero, 0},
        // Precision control: the significand is cut, the exponent range is not.
        {"53 bits: 1 + 2^-53 is a tie, to even", Op::kAdd, kDoublePrecision, kOne, {0x3FCA, kTop}, kOne, P},
        {"53 bits: 1 + 3 2^-54 rounds up", Op::kAdd, kDoublePrecision, kOne, {0x3FCA, 0xC000000000000000ULL},
         {0x3FFF, 0x8000000000000800ULL}, P},
        {"53 bits: x + 0 rounds x", Op::kAdd, kDoublePrecision, {0x3FFF, 0x8000000000000401ULL}, kPlusZero,
         {0x3FFF, 0x8000000000000800ULL}, P},
        {"24 bits: (1 + 2^-23)^2 loses 2^-46", Op::kMul, kSinglePrecision, {0x3FFF, 0x8000010000000000ULL},
         {0x3FFF, 0x8000010000000000ULL}, {0x3FFF, 0x8000020000000000ULL}, P},
        // Underflow: tininess after rounding, and only when inexact.
        {"just below the smallest normal, rounds to it with an unbounded exponent: not tiny", Op::kMul, kProgram,
         {0x3FFE, kTop | 1}, {0x0001, 0xFFFFFFFFFFFFFFFEULL}, kSmallestNormal, P},
        {"tiny and inexact: a denormal tie to even, underflow", Op::kMul, kProgram, {0x3FFE, kTop},
         {0x0001, kTop | 3}, {0x0000, 0x4000000000000002ULL}, U | P},
        {"tiny but exact: no underflow", Op::kMul, kProgram, {0x3FFE, kTop}, {0x0001, kTop | 2},
         {0x0000, 0x4000000000000001ULL}, 0},
        {"a denormal operand raises denormal", Op::kAdd, kProgram, kSmallestDenormal, kSmallestDenormal,
         {0x0000, 2}, D},
        {"denormal + denormal can carry into the smallest normal", Op::kAdd, kProgram,
         {0x0000, 0x4000000000000000ULL}, {0x0000, 0x4000000000000000ULL}, kSmallestNormal, D},
        {"a pseudo-denormal is read as the normal of its value", Op::kAdd, kProgram, {0x0000, kTop}, kPlusZero,
         kSmallestNormal, D},
        {"half the smallest denormal is a tie to zero", Op::kMul, kProgram, kSmallestDenormal, {0x3FFE, kTop},
         kPlusZero, D | U | P},
        // Regression: the oracle test once took these for zeros (a double
        // rounding in its reference, not here).
        {"24 bits: a denormal sum just above half the last kept bit rounds up", Op::kAdd, kSinglePrecision,
         {0x8000, 0x2918}, {0x8000, 0x7FFFFFFFFFULL}, {0x8000, 0x10000000000ULL}, D | U | P},
        {"24 bits: a denormal sum just below that half rounds to -0", Op::kAdd, kSinglePrecision, {0x0000, 5},
         {0x8000, 0x7FFFFFFFFFULL}, kMinusZero, D | U | P},
        // Overflow, by rounding mode.
        {"largest * 2 to nearest: infinity", Op::kMul, kProgram, kLargest, {0x4000, kTop}, kPlusInf, O | P},
        {"largest * 2 towards zero: largest", Op::kMul, kTowardZero, kLargest, {0x4000, kTop}, kLargest, O | P},
        {"largest * 2 up: infinity", Op::kMul, kUp, kLargest, {0x4000, kTop}, kPlusInf, O | P},
        {"-largest * 2 up: -largest", Op::kMul, kUp, {0xFFFE, ~0ULL}, {0x4000, kTop}, {0xFFFE, ~0ULL}, O | P},
        {"largest + a half unit rounds up to overflow", Op::kAdd, kProgram, kLargest, {0x7FBE, kTop}, kPlusInf,
         O | P},
        {"53 bits: the largest 53-bit value towards zero", Op::kMul, kDoublePrecision | 0x0C00, kLargest,
         {0x4000, kTop}, {0x7FFE, 0xFFFFFFFFFFFFF800ULL}, O | P},
        // Division.
        {"1 / 3", Op::kDiv, kProgram, kOne, {0x4000, 0xC000000000000000ULL}, {0x3FFD, 0xAAAAAAAAAAAAAAABULL}, P},
        {"0.75 / 3 is exact", Op::kDiv, kProgram, {0x3FFE, 0xC000000000000000ULL}, {0x4000, 0xC000000000000000ULL},
         {0x3FFD, kTop}, 0},
        {"(2^64 - 1) / (2^63 + 1) = 2 - 3 / (2^63 + 1), just below 2 - 3 2^-63", Op::kDiv, kProgram,
         {0x3FFF, ~0ULL}, {0x3FFF, kTop | 1}, {0x3FFF, 0xFFFFFFFFFFFFFFFDULL}, P},
        {"1 / +0 divides by zero", Op::kDiv, kProgram, kOne, kPlusZero, kPlusInf, Z},
        {"a denormal / 0 raises only zero-divide", Op::kDiv, kProgram, {0x8000, 5}, kPlusZero, {0xFFFF, kTop}, Z},
        {"inf / 0 is no division by zero", Op::kDiv, kProgram, kPlusInf, kPlusZero, kPlusInf, 0},
        {"0 / 0 is invalid", Op::kDiv, kProgram, kPlusZero, kMinusZero, kDefaultNaN, I},
        {"inf / inf is invalid", Op::kDiv, kProgram, kPlusInf, kPlusInf, kDefaultNaN, I},
        // Square root.
        {"sqrt(2)", Op::kSqrt, kProgram, {0x4000, kTop}, kPlusZero, {0x3FFF, 0xB504F333F9DE6484ULL}, P},
        {"sqrt(9) is exact", Op::kSqrt, kProgram, {0x4002, 0x9000000000000000ULL}, kPlusZero,
         {0x4000, 0xC000000000000000ULL}, 0},
        {"sqrt((2^32 - 1)^2) is exact", Op::kSqrt, kProgram, {0x403E, 0xFFFFFFFE00000001ULL}, kPlusZero,
         {0x401E, 0xFFFFFFFF00000000ULL}, 0},
        {"sqrt of the largest, 2^8192 (1 - 2^-65 - ...): below the half, the value below 2^8192", Op::kSqrt,
         kProgram, kLargest, kPlusZero, {0x5FFE, 0xFFFFFFFFFFFFFFFFULL}, P},
        {"sqrt of the smallest denormal, 2^-16445", Op::kSqrt, kProgram, kSmallestDenormal, kPlusZero,
         {0x1FE0, 0xB504F333F9DE6484ULL}, D | P},
        {"sqrt(-0) is -0", Op::kSqrt, kProgram, kMinusZero, kPlusZero, kMinusZero, 0},
        {"sqrt(-1) is invalid", Op::kSqrt, kProgram, {0xBFFF, kTop}, kPlusZero, kDefaultNaN, I},
        {"sqrt(-inf) is invalid", Op::kSqrt, kProgram, {0xFFFF, kTop}, kPlusZero, kDefaultNaN, I},
        // NaNs and the encodings the x87 rejects.
        {"a signalling NaN is made quiet, invalid", Op::kAdd, kProgram, {0x7FFF, kTop | 5}, kOne,
         {0x7FFF, 0xC000000000000005ULL}, I},
        {"a quiet NaN wins over a signalling one of larger significand", Op::kMul, kProgram,
         {0x7FFF, 0xBFFFFFFFFFFFFFFFULL}, {0xFFFF, 0xC000000000000001ULL}, {0xFFFF, 0xC000000000000001ULL}, I},
        {"of two quiet NaNs the larger significand", Op::kSub, kProgram, {0x7FFF, 0xC000000000000001ULL},
         {0xFFFF, 0xC000000000000002ULL}, {0xFFFF, 0xC000000000000002ULL}, 0},
        {"of two equal significands the positive NaN", Op::kAdd, kProgram, kDefaultNaN, {0x7FFF, 0xC000000000000000ULL},
         {0x7FFF, 0xC000000000000000ULL}, 0},
        {"subtraction keeps a NaN's sign", Op::kSub, kProgram, kOne, {0x7FFF, 0xC000000000000000ULL},
         {0x7FFF, 0xC000000000000000ULL}, 0},
        {"an unnormal is invalid", Op::kAdd, kProgram, {0x3FFF, 0x4000000000000000ULL}, kOne, kDefaultNaN, I},
        {"a pseudo-infinity is invalid", Op::kMul, kProgram, {0x7FFF, 0}, kOne, kDefaultNaN, I},
        {"inf - inf is invalid", Op::kSub, kProgram, kPlusInf, kPlusInf, kDefaultNaN, I},
        {"0 * inf is invalid", Op::kMul, kProgram, kMinusZero, kPlusInf, kDefaultNaN, I},
    };
    for (const ArithmeticCase& c : cases) {
        // A fresh unit for each row gives it its own control word and an empty status, so
        // conditions from an earlier row cannot appear in this one.
        UnitState unit{c.controlWord, 0};
        const Float80 result = Apply(c.op, c.a, c.b, unit);
        // Bits are compared even for NaNs, which pins down the sign and payload of the one the
        // operation chose.
        EXPECT_EQ(Text(result), Text(c.expected)) << c.why;
        EXPECT_EQ(unit.status, c.status) << c.why;
    }
}

// Mul and Div take the common case (normal operands, 64-bit precision to
// nearest, a normal result) inline and leave the rest to MulGeneral and
// DivGeneral: at the edges of that case, around the smallest and the largest
// exponent and with significands that round up and carry, both must give the
// same bits and conditions, whichever takes the operands.
TEST(SoftFloat80, CommonCaseAgreesWithTheGeneralStepAtItsEdges) {
    // Plain function pointers let the same loops drive both operations; the lambdas below capture
    // nothing and therefore convert to them.
    struct Operation {
        const char* name;
        Float80 (*inlined)(Float80, Float80, UnitState&);
        Float80 (*general)(Float80, Float80, UnitState&);
        // b's exponent field that gives a result near resultExponent.
        std::int32_t (*exponentOfB)(std::int32_t ea, std::int32_t resultExponent);
    };
    // For normal operands the product's exponent field is ea + eb - 16383, or one more when the
    // significands multiply to 2 or above, so the Mul formula aims at r - 1 or r. The quotient's
    // is ea - eb + 16383, or one less when a's significand is the smaller, which again gives r or
    // r - 1. For example, Mul with ea = 0x3FFF and r = 2 yields eb = 1.
    const Operation operations[] = {
        {"Mul", [](Float80 a, Float80 b, UnitState& u) { return Mul(a, b, u); }, detail::MulGeneral,
         [](std::int32_t ea, std::int32_t r) { return r + 16383 - 1 - ea; }},
        {"Div", [](Float80 a, Float80 b, UnitState& u) { return Div(a, b, u); }, detail::DivGeneral,
         [](std::int32_t ea, std::int32_t r) { return ea + 16383 - r; }},
    };
    // The values near kTop and near all ones produce exact results, near-halves and carries. The
    // last one lacks the integer bit, so it is a denormal with exponent field 0 and an invalid
    // encoding with a normal exponent; the inline path must not treat it as normal.
    const std::uint64_t significands[] = {kTop, kTop | 1, ~0ULL, ~0ULL - 1, 0xC000000000000001ULL,
                                          0xB504F333F9DE6484ULL, 0x0000000000000001ULL};
    // Normal results have exponent fields 1 to 0x7FFE, so these targets straddle both limits and
    // reach into underflow and overflow.
    const std::int32_t resultExponents[] = {-2, -1, 0, 1, 2, 3, 0x7FFB, 0x7FFC, 0x7FFD, 0x7FFE, 0x7FFF, 0x8000};
    // Only kProgram matches the common case. The other words check that the inline function
    // notices a different rounding or precision and still gives the general result.
    const std::uint16_t controlWords[] = {kProgram, kUp, kTowardZero, kDoublePrecision};
    for (const Operation& op : operations) {
        for (const std::uint16_t cw : controlWords) {
            for (const std::int32_t result : resultExponents) {
                // The smallest normal exponent, that of 1, and the largest normal one, so that an
                // edge result is reached from operands of very different sizes.
                for (const std::int32_t ea : {0x0001, 0x3FFF, 0x7FFE}) {
                    const std::int32_t eb = op.exponentOfB(ea, result);
                    // Not every target is reachable from every ea: Mul with ea = 1 and r = 0x7FFE
                    // would need eb = 0xBFFB, beyond the 15-bit field. The fields 0 and 0x7FFF are
                    // kept on purpose, since they bring in denormals, infinities and NaNs.
                    if (eb < 0 || eb > 0x7FFF) continue;
                    for (const std::uint64_t sa : significands) {
                        for (const std::uint64_t sb : significands) {
                            const Float80 a{static_cast<std::uint16_t>(ea), sa};
                            // b is negative and a positive, so a numeric result is negative, and
                            // rounding up under kUp reduces its magnitude.
                            const Float80 b{static_cast<std::uint16_t>(eb | 0x8000), sb};
                            // Each route gets its own status; with a shared one, a condition
                            // missed by the second route would be hidden by the first.
                            UnitState inlineUnit{cw, 0};
                            UnitState generalUnit{cw, 0};
                            const Float80 viaInline = op.inlined(a, b, inlineUnit);
                            const Float80 viaGeneral = op.general(a, b, generalUnit);
                            // The control word appears in decimal here, so 4991 in a failure
                            // message means 0x137F.
                            const std::string where = std::string(op.name) + " " + Text(a) + ", " + Text(b) + " cw " +
                                                      std::to_string(cw);
                            EXPECT_EQ(Text(viaInline), Text(viaGeneral)) << where;
                            EXPECT_EQ(inlineUnit.status, generalUnit.status) << where;
                        }
                    }
                }
            }
        }
    }
}

// Shared by the double and the integer tests, since both results fit in 64 bits. Negative integers
// are stored as their two's complement pattern, so -2 is 0xFFFFFFFFFFFFFFFE.
struct NarrowingCase {
    const char* why;
    std::uint16_t controlWord;
    Float80 a;
    std::uint64_t expected;  // the double's bits, or the integer
    unsigned status;
};

TEST(SoftFloat80, StoreToDoubleRoundsOnceWithGradualUnderflow) {
    // The two rows at exponent 0x3C00 give the same double but differ in underflow. Significand
    // ...F800 fits 53 bits, so the value stays below 2^-1022 and is tiny; the denormal format has
    // one bit less there, which makes it a tie that goes up. Significand ...FC00 already rounds to
    // 2^-1022 with 53 bits and is not tiny. In the precision control row, bit 11 is the last bit a
    // double keeps, and cutting to 24 bits first would lose it.
    const std::vector<NarrowingCase> cases = {
        {"1 + 2^-53 is a tie, to even", kProgram, {0x3FFF, 0x8000000000000400ULL}, 0x3FF0000000000000ULL, P},
        {"1 + 3 2^-53 is a tie, to even (up)", kProgram, {0x3FFF, 0x8000000000000C00ULL}, 0x3FF0000000000002ULL, P},
        {"precision control does not apply", kSinglePrecision, {0x3FFF, 0x8000000000000800ULL},
         0x3FF0000000000001ULL, 0},
        {"just below half a unit above the largest double", kProgram, {0x43FE, 0xFFFFFFFFFFFFFBFFULL},
         0x7FEFFFFFFFFFFFFFULL, P},
        {"half a unit above the largest double overflows", kProgram, {0x43FE, 0xFFFFFFFFFFFFFC00ULL},
         0x7FF0000000000000ULL, O | P},
        {"overflow towards zero gives the largest double", kTowardZero, {0x43FF, kTop}, 0x7FEFFFFFFFFFFFFFULL, O | P},
        {"overflow of a negative value rounding up gives -largest", kUp, {0xC3FF, kTop}, 0xFFEFFFFFFFFFFFFFULL, O | P},
        {"tiny, rounds up to the smallest normal: underflow (tiny with 53 bits)", kProgram,
         {0x3C00, 0xFFFFFFFFFFFFF800ULL}, 0x0010000000000000ULL, U | P},
        {"above the smallest normal with 53 bits after rounding: no underflow", kProgram,
         {0x3C00, 0xFFFFFFFFFFFFFC00ULL}, 0x0010000000000000ULL, P},
        {"the smallest denormal double is exact", kProgram, {0x3BCD, kTop}, 0x0000000000000001ULL, 0},
        {"half of it is a tie to +0", kProgram, {0x3BCC, kTop}, 0x0000000000000000ULL, U | P},
        {"just above that half", kProgram, {0x3BCC, kTop | 1}, 0x0000000000000001ULL, U | P},
        {"-1e-400 becomes -0", kProgram, {0xBACE, 0xC2A5E7E84E0E4E53ULL}, 0x8000000000000000ULL, U | P},
        {"an extended denormal: +0, no denormal condition", kProgram, {0x0000, 5}, 0, U | P},
        {"a signalling NaN is made quiet, invalid", kProgram, {0xFFFF, 0x8000000000000800ULL},
         0xFFF8000000000001ULL, I},
        {"an unnormal is invalid", kProgram, {0x3FFF, 1}, 0xFFF8000000000000ULL, I},
    };
    for (const NarrowingCase& c : cases) {
        UnitState unit{c.controlWord, 0};
        // The store must run before the status is read, so the two checks keep this order as
        // separate statements.
        EXPECT_EQ(StoreToDoubleBits(c.a, unit), c.expected) << c.why;
        EXPECT_EQ(unit.status, c.status) << c.why;
    }
}

TEST(SoftFloat80, RoundToInt64GivesTheIndefiniteOutOfRange) {
    // The answer for input that does not fit has the same bits as a valid -2^63, so a caller has
    // to look at the invalid condition to tell them apart.
    constexpr auto kIndefinite = static_cast<std::uint64_t>(INT64_MIN);
    // The range is judged after rounding. Significand ~0 at exponent 0x403D is (2^64 - 1) / 2 =
    // 2^63 - 0.5: to nearest it becomes 2^63 and is invalid, towards zero it becomes 2^63 - 1 and
    // is merely inexact. Invalid rows do not raise inexact as well.
    const std::vector<NarrowingCase> cases = {
        {"2.5 to even", kProgram, {0x4000, 0xA000000000000000ULL}, 2, P},
        {"-2.5 to even", kProgram, {0xC000, 0xA000000000000000ULL}, static_cast<std::uint64_t>(-2), P},
        {"-2^63 fits", kProgram, {0xC03E, kTop}, kIndefinite, 0},
        {"2^63 does not", kProgram, {0x403E, kTop}, kIndefinite, I},
        {"2^63 - 0.5 rounds to 2^63: invalid", kProgram, {0x403D, ~0ULL}, kIndefinite, I},
        {"2^63 - 0.5 towards zero: 2^63 - 1", kTowardZero, {0x403D, ~0ULL}, 0x7FFFFFFFFFFFFFFFULL, P},
        {"-(2^63 + 1) does not fit", kProgram, {0xC03E, kTop | 1}, kIndefinite, I},
        {"2^64 does not fit", kProgram, {0x403F, kTop}, kIndefinite, I},
        {"a NaN is invalid", kProgram, {0x7FFF, 0xC000000000000000ULL}, kIndefinite, I},
        {"an infinity is invalid", kProgram, {0xFFFF, kTop}, kIndefinite, I},
        {"a denormal: 0, no denormal condition", kProgram, {0x8000, 1}, 0, P},
        {"-0 gives 0", kProgram, kMinusZero, 0, 0},
    };
    for (const NarrowingCase& c : cases) {
        UnitState unit{c.controlWord, 0};
        // The cast keeps the bit pattern, which lets negative results be compared with the
        // unsigned column.
        EXPECT_EQ(static_cast<std::uint64_t>(RoundToInt64(c.a, unit)), c.expected) << c.why;
        EXPECT_EQ(unit.status, c.status) << c.why;
    }
}

TEST(SoftFloat80, LoadingIsExact) {
    // One unit serves all the loads from double here, unlike the tables, so its status has to be
    // cleared by hand between checks.
    UnitState unit;
    EXPECT_EQ(Text(FromDoubleBits(0x0000000000000001ULL, unit)), Text({0x3BCD, kTop})) << "the smallest denormal";
    EXPECT_EQ(unit.status, D);
    unit.status = 0;
    // The 52-bit fraction moves up by 11 bits, so payload 1 becomes 0x800. The integer bit and the
    // quiet bit are then set, which gives the leading 0xC.
    EXPECT_EQ(Text(FromDoubleBits(0x7FF0000000000001ULL, unit)), Text({0x7FFF, 0xC000000000000800ULL}))
        << "a signalling NaN is made quiet";
    EXPECT_EQ(unit.status, I);
    unit.status = 0;
    // Neither this load nor the one of -0 may raise a condition; the single status check after
    // them covers both.
    EXPECT_EQ(Text(FromDoubleBits(0xFFEFFFFFFFFFFFFFULL, unit)), Text({0xC3FE, 0xFFFFFFFFFFFFF800ULL}));
    EXPECT_EQ(Text(FromDoubleBits(0x8000000000000000ULL, unit)), Text(kMinusZero));
    EXPECT_EQ(unit.status, 0u);

    // No unit is passed: the magnitude of a 64-bit signed integer fits the 64-bit significand, so
    // there is nothing to round and no condition to report.
    EXPECT_EQ(Text(FromInt64(INT64_MIN)), Text({0xC03E, kTop}));
    EXPECT_EQ(Text(FromInt64(INT64_MAX)), Text({0x403D, 0xFFFFFFFFFFFFFFFEULL}));
    // 10000 is 0x2710, whose top bit is bit 13: the exponent field is 0x3FFF + 13 = 0x400C, with
    // the sign 0xC00C, and shifting left by 50 gives 0x9C40000000000000.
    EXPECT_EQ(Text(FromInt64(-10000)), Text({0xC00C, 0x9C40000000000000ULL}));
    EXPECT_EQ(Text(FromInt64(0)), Text(kPlusZero));
}

TEST(SoftFloat80, ComparisonsByValue) {
    struct Case {
        const char* why;
        Float80 a, b;
        bool less;
        unsigned status;
    };
    // Equal values appear in both orders, because one false result would also fit a greater-than.
    // Exponent field 0 with the integer bit set has the value 2^-16382, the same as field 1, so
    // ordering by the raw fields would wrongly put the pseudo-denormal below the normal. Quiet
    // NaNs raise invalid here, although they pass through the arithmetic without it.
    const std::vector<Case> cases = {
        {"-0 is not below +0", kMinusZero, kPlusZero, false, 0},
        {"+0 is not below -0", kPlusZero, kMinusZero, false, 0},
        {"a pseudo-denormal is the normal of its value", {0x0000, kTop}, kSmallestNormal, false, D},
        {"the normal is not below its pseudo-denormal", kSmallestNormal, {0x0000, kTop}, false, D},
        {"the smallest denormal is above -0", kMinusZero, kSmallestDenormal, true, D},
        {"negative values order by decreasing magnitude", {0xC000, kTop}, {0xBFFF, kTop}, true, 0},
        {"-inf is below the largest negative", {0xFFFF, kTop}, {0xFFFE, ~0ULL}, true, 0},
        {"a quiet NaN signals", kDefaultNaN, kOne, false, I},
        {"a signalling NaN signals", {0x7FFF, kTop | 1}, kOne, false, I},
        {"an unnormal is unordered and invalid", {0x3FFF, 1}, {0x3FFF, 1}, false, I},
    };
    for (const Case& c : cases) {
        // The default state is enough because comparing does not round; its status must start
        // empty for the check below.
        UnitState unit;
        EXPECT_EQ(Less(c.a, c.b, unit), c.less) << c.why;
        EXPECT_EQ(unit.status, c.status) << c.why;
    }
}

TEST(SoftFloat80, ControlWordIsStoredAsTheX87StoresIt) {
    EXPECT_EQ(StoredControlWord(0x133F), 0x137F) << "bit 6 reads as set";
    // 0xFFFF loses 0xE080, the four bits that read as clear, and leaves 0x1F7F; the rounding,
    // precision and mask bits survive.
    EXPECT_EQ(StoredControlWord(0xFFFF), 0x1F7F) << "bits 13-15 and 7 read as clear";
    // Storing the initial word must change nothing, or a unit would read back a different word
    // from the one it started with.
    EXPECT_EQ(StoredControlWord(kInitialControlWord), kInitialControlWord);
    // Rounding towards zero with 24-bit precision and all six conditions masked; bit 12 is clear,
    // so support does not depend on it.
    EXPECT_TRUE(IsSupportedControlWord(0x0C7F));
    // The low bits 0x32 leave bits 0, 2 and 3 clear, which unmasks invalid, zero-divide and
    // overflow.
    EXPECT_FALSE(IsSupportedControlWord(0x1332)) << "unmasked conditions would trap on the x87";
    EXPECT_FALSE(IsSupportedControlWord(0x017F)) << "precision control 01 is reserved";
}

}  // namespace
}  // namespace roots::soft
