// The unit's operations: one rounding each, to a 64-bit significand with ties
// to even, and the conditions the x87 raises for them. Runs under the
// arithmetic mode's hardware control word, as the program does.
#include "extended/extended.h"
#include "support/extended_bits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace roots {
namespace {

using testing::Bits;
using testing::BitsOf;
using testing::BitsOfDouble;
using testing::FromFields;

// Exercises the extended arithmetic through its public functions, with operands and results
// written as raw encodings. Arithmetic, storing to double and rounding to integer are
// table-driven: each loop clears the status, runs one row, then compares the result and the whole
// status word, so a surplus condition fails as surely as a missing one. The unit is state shared
// by all these calls, so the fixture sets its control word before and after each test. The last
// tests cover ordering, field access and the scoped control word.
constexpr std::uint64_t kTop = 0x8000000000000000ULL;
// The first field holds the sign and a 15-bit exponent biased by 0x3FFF, the second a significand
// whose top bit is the explicit integer bit. Three is 1.5 * 2^1, hence 0x4000 with
// 0xC000000000000000.
constexpr Bits kOne{0x3FFF, kTop};
constexpr Bits kTwo{0x4000, kTop};
constexpr Bits kThree{0x4000, 0xC000000000000000ULL};
constexpr Bits kPlusZero{0x0000, 0};
constexpr Bits kMinusZero{0x8000, 0};
constexpr Bits kPlusInf{0x7FFF, kTop};
constexpr Bits kMinusInf{0xFFFF, kTop};
constexpr Bits kDefaultNaN{0xFFFF, 0xC000000000000000ULL};
constexpr Bits kTwoToMinus64{0x3FBF, kTop};

Extended E(Bits b) { return FromFields(b); }

// Every condition masked, 64-bit significand, round to nearest even.
constexpr std::uint16_t kHardwareMode = 0x137F;

class ExtendedUnit : public ::testing::Test {
protected:
    // The control word is set after the reset, so that whatever word the reset leaves is replaced
    // by the mode the expected values assume.
    static void Reset() {
        ResetUnit();
        SetControlWord(kHardwareMode);
    }
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
};

struct OperationCase {
    std::string name;
    // Deferred, so that the operation runs inside the loop after ClearStatus. Evaluated while the
    // table is built, its conditions would be wiped before they were checked.
    std::function<Extended()> operation;
    Bits expected;
    unsigned status;
};

TEST_F(ExtendedUnit, OperationsRoundOnceAndRaiseTheirConditions) {
    // The spacing of values just above 1 is 2^-63, so adding 2^-64 lands on a half: significand
    // kTop is even and stays, kTop | 1 is odd and goes up to kTop | 2. The double denormal 2^-1074
    // has exponent field 0x3FFF - 1074 = 0x3BCD, within the normal range of the wider format.
    const std::vector<OperationCase> cases = {
        {"1 + 2^-64 is a tie, to even (down)", [] { return Add(E(kOne), E(kTwoToMinus64)); }, kOne, fp::kInexact},
        {"(1 + 2^-63) + 2^-64 is a tie, to even (up)",
         [] { return Add(E({0x3FFF, kTop | 1}), E(kTwoToMinus64)); }, {0x3FFF, kTop | 2}, fp::kInexact},
        {"1 - 2 keeps the operand order", [] { return Sub(E(kOne), E(kTwo)); }, {0xBFFF, kTop}, 0},
        {"1 / 2 keeps the operand order", [] { return Div(E(kOne), E(kTwo)); }, {0x3FFE, kTop}, 0},
        {"1 / 3 rounds up", [] { return Div(E(kOne), E(kThree)); }, {0x3FFD, 0xAAAAAAAAAAAAAAABULL}, fp::kInexact},
        {"3 * 3", [] { return Mul(E(kThree), E(kThree)); }, {0x4002, 0x9000000000000000ULL}, 0},
        {"1 / +0", [] { return Div(E(kOne), E(kPlusZero)); }, kPlusInf, fp::kZeroDivide},
        {"-1 / +0", [] { return Div(Negate(E(kOne)), E(kPlusZero)); }, kMinusInf, fp::kZeroDivide},
        {"0 / 0", [] { return Div(E(kPlusZero), E(kPlusZero)); }, kDefaultNaN, fp::kInvalid},
        {"largest * 2 overflows", [] { return Mul(E({0x7FFE, ~0ULL}), E(kTwo)); }, kPlusInf,
         fp::kOverflow | fp::kInexact},
        {"sqrt(2) is correctly rounded", [] { return Sqrt(E(kTwo)); }, {0x3FFF, 0xB504F333F9DE6484ULL},
         fp::kInexact},
        {"sqrt(-0) is -0", [] { return Sqrt(E(kMinusZero)); }, kMinusZero, 0},
        {"sqrt(-1) is invalid", [] { return Sqrt(Negate(E(kOne))); }, kDefaultNaN, fp::kInvalid},
        {"abs and negate are exact", [] { return Abs(Negate(E(kThree))); }, kThree, 0},
        {"FromUint64 above 2^63", [] { return FromUint64(~0ULL); }, {0x403E, ~0ULL}, 0},
        {"FromUint64 below 2^63", [] { return FromUint64(5); }, {0x4001, 0xA000000000000000ULL}, 0},
        {"FromInt64 of INT64_MIN", [] { return FromInt64(INT64_MIN); }, {0xC03E, kTop}, 0},
        {"FromDouble of a denormal is normal", [] { return FromDouble(testing::DoubleFromBits(1)); },
         {0x3BCD, kTop}, fp::kDenormal},
    };
    for (const OperationCase& c : cases) {
        ClearStatus();
        const Extended result = c.operation();
        // Comparing encodings rather than values tells -0 from +0 and lets a NaN equal the
        // expected NaN.
        EXPECT_EQ(BitsOf(result), c.expected) << c.name;
        EXPECT_EQ(Status(), c.status) << c.name;
    }
}

struct StoreCase {
    std::string name;
    Bits value;
    std::uint64_t expected;  // bits of the double
    unsigned status;
};

TEST_F(ExtendedUnit, StoreToDoubleRoundsOnceWithGradualUnderflow) {
    // A double keeps 53 of the 64 significand bits, so the low 11 are rounded away and 0x400 is
    // the half. An ending of 0xFBFF has 0x3FF there and goes down; 0xFC00 has exactly 0x400 above
    // an odd kept bit, goes up and carries to 2^1024, which overflows. Below 2^-1022 the unit
    // stays at 2^-1074, and underflow is expected only where the result is also inexact.
    const std::vector<StoreCase> cases = {
        {"exact", kThree, 0x4008000000000000ULL, 0},
        {"halfway between doubles goes to even", {0x3FCF, 0x8F8A1941EE37B400ULL}, 0x3CF1F143283DC6F6ULL,
         fp::kInexact},
        {"just below 2^1024 - 2^970 gives the largest double", {0x43FE, 0xFFFFFFFFFFFFFBFFULL},
         0x7FEFFFFFFFFFFFFFULL, fp::kInexact},
        {"2^1024 - 2^970 overflows", {0x43FE, 0xFFFFFFFFFFFFFC00ULL}, 0x7FF0000000000000ULL,
         fp::kOverflow | fp::kInexact},
        {"-(2^1024 - 2^970) overflows", {0xC3FE, 0xFFFFFFFFFFFFFC00ULL}, 0xFFF0000000000000ULL,
         fp::kOverflow | fp::kInexact},
        {"2^-1075 is a tie between 0 and the smallest denormal", {0x3BCC, kTop}, 0, fp::kUnderflow | fp::kInexact},
        {"-2^-1075 keeps its sign", {0xBBCC, kTop}, 0x8000000000000000ULL, fp::kUnderflow | fp::kInexact},
        {"1.5 * 2^-1074 is a tie, to the even 2 * 2^-1074", {0x3BCD, 0xC000000000000000ULL}, 2,
         fp::kUnderflow | fp::kInexact},
        {"0.75 * 2^-1074 rounds up to the smallest denormal", {0x3BCC, 0xC000000000000000ULL}, 1,
         fp::kUnderflow | fp::kInexact},
        {"an exact denormal raises nothing", {0x3BCE, kTop}, 2, 0},
        {"the extended 1e-4940 becomes +0", {0x0000, 0x0000000663278E62ULL}, 0, fp::kUnderflow | fp::kInexact},
    };
    for (const StoreCase& c : cases) {
        ClearStatus();
        EXPECT_EQ(BitsOfDouble(StoreToDouble(E(c.value))), c.expected) << c.name;
        EXPECT_EQ(Status(), c.status) << c.name;
    }
}

struct IntegerCase {
    std::string name;
    Bits value;
    std::int64_t expected;
    unsigned status;
};

TEST_F(ExtendedUnit, RoundToInt64IsNearestEvenWithinTheSigned64BitRange) {
    // INT64_MIN is both the proper result for -2^63 and the answer to invalid input, so only the
    // status separates those rows. With exponent field 0x403D the significand counts halves:
    // 0xFFFFFFFFFFFFFFFE / 2 is 2^63 - 1.
    const std::vector<IntegerCase> cases = {
        {"2.5", {0x4000, 0xA000000000000000ULL}, 2, fp::kInexact},
        {"3.5", {0x4000, 0xE000000000000000ULL}, 4, fp::kInexact},
        {"-2.5", {0xC000, 0xA000000000000000ULL}, -2, fp::kInexact},
        {"0.5", {0x3FFE, kTop}, 0, fp::kInexact},
        {"2^63 - 1", {0x403D, 0xFFFFFFFFFFFFFFFEULL}, INT64_MAX, 0},
        {"-2^63 passes", {0xC03E, kTop}, INT64_MIN, 0},
        {"2^63 is invalid", {0x403E, kTop}, INT64_MIN, fp::kInvalid},
        {"-2^63 - 1 is invalid", {0xC03E, kTop | 1}, INT64_MIN, fp::kInvalid},
        {"a NaN is invalid", kDefaultNaN, INT64_MIN, fp::kInvalid},
    };
    for (const IntegerCase& c : cases) {
        ClearStatus();
        EXPECT_EQ(RoundToInt64(E(c.value)), c.expected) << c.name;
        EXPECT_EQ(Status(), c.status) << c.name;
    }
}

TEST_F(ExtendedUnit, ComparisonsAreExactAndOrdered) {
    EXPECT_FALSE(E(kMinusZero) < E(kPlusZero));
    EXPECT_FALSE(E(kPlusZero) < E(kMinusZero));
    // The neighbours 1 and 1 + 2^-63 both become 1.0 as doubles, so a comparison that narrowed its
    // operands would fail here.
    EXPECT_TRUE(E({0x3FFF, kTop}) < E({0x3FFF, kTop | 1}));
    EXPECT_TRUE(E(kMinusInf) < E(kMinusZero));
    const Extended nan = E(kDefaultNaN);
    // A NaN is unordered, so neither direction may be true; code that infers y <= x from !(x < y)
    // goes wrong on NaNs.
    EXPECT_FALSE(nan < E(kOne) || E(kOne) < nan);
}

TEST_F(ExtendedUnit, FieldsReadBackAsBuilt) {
    const Extended x = Extended::FromBits(0xC123, 0x8123456789ABCDEFULL);
    EXPECT_EQ(x.SignAndExponent(), 0xC123);
    EXPECT_EQ(x.Significand(), 0x8123456789ABCDEFULL);
}

TEST_F(ExtendedUnit, ScopedControlWordRestoresOnEveryExit) {
    const std::uint16_t before = ControlWord();
    {
        // 0x037F differs from the fixture's word only in bit 12, so rounding is unchanged but the
        // switch is still visible when the word is read back.
        const ScopedControlWord scope(0x037F);
        EXPECT_EQ(ControlWord(), 0x037F);
        (void)Div(E(kOne), E(kThree));
    }
    EXPECT_EQ(ControlWord(), before);
    // The division by three inside the scope is inexact; that condition must not outlive the
    // scope.
    EXPECT_EQ(Status(), 0u);

    // Unwinding destroys the scope before the macro catches the exception, so the checks below see
    // the restored state. The zero-divide is masked in 0x037F and sets a condition instead of
    // trapping.
    EXPECT_THROW(
        {
            const ScopedControlWord scope(0x037F);
            (void)Div(E(kOne), E(kPlusZero));
            throw std::runtime_error("leaving early");
        },
        std::runtime_error);
    EXPECT_EQ(ControlWord(), before);
    EXPECT_EQ(Status(), 0u);
}

}  // namespace
}  // namespace roots
