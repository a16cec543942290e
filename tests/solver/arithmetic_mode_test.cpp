// The arithmetic mode: what the set-up leaves in the unit, and which error
// kind each reported condition becomes.
#include "solver/arithmetic_mode.h"
#include "support/extended_bits.h"

#include <gtest/gtest.h>

#include <optional>

namespace roots {
namespace {

using testing::BitsOfDouble;

Extended Ext(std::int64_t i) { return FromInt64(i); }

TEST(ArithmeticMode, SetUpLoadsTheModeWithAClearStatus) {
    SetControlWord(0x0C7F);
    (void)Div(Ext(1), Ext(0));
    FloatingPointSetup();
    EXPECT_EQ(ControlWord(), kArithmeticModeControlWord);
    EXPECT_EQ(Status(), 0u);
}

// A checked store of the result of a step, as the calculation does it: the
// error kind of what it reports.
std::optional<ErrorKind> StoreStep(Extended v) {
    double stored = 777;
    const unsigned reported = checked::StoreToDouble(v, stored);
    if (reported == 0) return std::nullopt;
    EXPECT_EQ(stored, 777) << "a failing store wrote its destination";
    EXPECT_EQ(reported & ~kReportedConditions, 0u) << "only reported conditions are given back";
    return TakeReportedConditions(reported);
}

TEST(ArithmeticMode, ReportedConditionsBecomeTheirErrorKinds) {
    FloatingPointSetup();
    EXPECT_EQ(StoreStep(Div(Ext(1), Ext(0))), ErrorKind::EZeroDivide);
    EXPECT_EQ(StoreStep(Div(Ext(0), Ext(0))), ErrorKind::EInvalidOp);
    EXPECT_EQ(StoreStep(Sqrt(Ext(-1))), ErrorKind::EInvalidOp);
    EXPECT_EQ(StoreStep(Extended::FromBits(0x43FE, 0xFFFFFFFFFFFFFC00ULL)), ErrorKind::EOverflow);
    EXPECT_EQ(StoreStep(Mul(Extended::FromBits(0x7FFE, ~0ULL), Ext(2))), ErrorKind::EOverflow);
    std::int64_t k = 5;
    EXPECT_EQ(checked::RoundToInt64(Extended::FromBits(0x403E, 0x8000000000000000ULL), k), fp::kInvalid);
    EXPECT_EQ(k, 5);
    FloatingPointSetup();
    // -2^63 gives the same bits as the invalid result, and passes.
    EXPECT_EQ(checked::RoundToInt64(Extended::FromBits(0xC03E, 0x8000000000000000ULL), k), 0u);
    EXPECT_EQ(k, INT64_MIN);
}

TEST(ArithmeticMode, UnderflowInexactAndDenormalAreSilent) {
    FloatingPointSetup();
    double stored = 777;
    EXPECT_EQ(checked::StoreToDouble(Extended::FromBits(0x0000, 0x0000000663278E62ULL), stored), 0u);
    EXPECT_EQ(BitsOfDouble(stored), 0u);
    EXPECT_EQ(checked::StoreToDouble(Div(Ext(1), Ext(3)), stored), 0u);
    EXPECT_EQ(BitsOfDouble(stored), 0x3FD5555555555555ULL);
    EXPECT_EQ(checked::StoreToDouble(FromDouble(testing::DoubleFromBits(1)), stored), 0u);
    EXPECT_EQ(BitsOfDouble(stored), 1u);
}

TEST(ArithmeticMode, AnErrorLeavesTheStartUpStateBehind) {
    FloatingPointSetup();
    // A caller's different control word and leftover conditions are gone
    // once an arithmetic error has been taken.
    SetControlWord(0x037F);
    (void)Div(Ext(1), Ext(3));
    EXPECT_EQ(StoreStep(Div(Ext(1), Ext(0))), ErrorKind::EZeroDivide);
    EXPECT_EQ(ControlWord(), kArithmeticModeControlWord);
    EXPECT_EQ(Status(), 0u);
}

TEST(ArithmeticMode, InvalidOperationOutranksTheOthers) {
    EXPECT_EQ(TakeReportedConditions(fp::kInvalid | fp::kZeroDivide | fp::kOverflow), ErrorKind::EInvalidOp);
    EXPECT_EQ(TakeReportedConditions(fp::kZeroDivide | fp::kOverflow), ErrorKind::EZeroDivide);
    EXPECT_EQ(TakeReportedConditions(fp::kOverflow | fp::kInexact), ErrorKind::EOverflow);
    EXPECT_EQ(TakeReportedConditions(fp::kUnderflow | fp::kInexact | fp::kDenormal), std::nullopt);
}

}  // namespace
}  // namespace roots
