// The arithmetic mode: what the set-up leaves in the unit, and which error
// kind each reported condition becomes.
#include "solver/arithmetic_mode.h"
#include "solver/errors.h"
#include "support/extended_bits.h"

#include <gtest/gtest.h>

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

TEST(ArithmeticMode, ReportedConditionsBecomeTheirErrorKinds) {
    FloatingPointSetup();
    EXPECT_THROW((void)checked::Div(Ext(1), Ext(0)), EZeroDivide);
    EXPECT_THROW((void)checked::Div(Ext(0), Ext(0)), EInvalidOp);
    EXPECT_THROW((void)checked::Sqrt(Ext(-1)), EInvalidOp);
    EXPECT_THROW((void)checked::RoundToInt64(Extended::FromBits(0x403E, 0x8000000000000000ULL)), EInvalidOp);
    EXPECT_THROW((void)checked::StoreToDouble(Extended::FromBits(0x43FE, 0xFFFFFFFFFFFFFC00ULL)), EOverflow);
    EXPECT_THROW((void)checked::Mul(Extended::FromBits(0x7FFE, ~0ULL), Ext(2)), EOverflow);
}

TEST(ArithmeticMode, UnderflowInexactAndDenormalAreSilent) {
    FloatingPointSetup();
    EXPECT_EQ(BitsOfDouble(checked::StoreToDouble(Extended::FromBits(0x0000, 0x0000000663278E62ULL))), 0u);
    EXPECT_EQ(BitsOfDouble(checked::StoreToDouble(checked::Div(Ext(1), Ext(3)))), 0x3FD5555555555555ULL);
    EXPECT_EQ(BitsOfDouble(checked::StoreToDouble(FromDouble(testing::DoubleFromBits(1)))), 1u);
}

TEST(ArithmeticMode, AnErrorLeavesTheStartUpStateBehind) {
    FloatingPointSetup();
    // A caller's different control word and leftover conditions are gone
    // once an arithmetic error has been raised.
    SetControlWord(0x037F);
    (void)Div(Ext(1), Ext(3));
    EXPECT_THROW((void)checked::Div(Ext(1), Ext(0)), EZeroDivide);
    EXPECT_EQ(ControlWord(), kArithmeticModeControlWord);
    EXPECT_EQ(Status(), 0u);
}

TEST(ArithmeticMode, InvalidOperationOutranksTheOthers) {
    EXPECT_THROW(RaiseReportedConditions(fp::kInvalid | fp::kZeroDivide | fp::kOverflow), EInvalidOp);
    EXPECT_THROW(RaiseReportedConditions(fp::kZeroDivide | fp::kOverflow), EZeroDivide);
    EXPECT_THROW(RaiseReportedConditions(fp::kOverflow | fp::kInexact), EOverflow);
    EXPECT_NO_THROW(RaiseReportedConditions(fp::kUnderflow | fp::kInexact | fp::kDenormal));
}

}  // namespace
}  // namespace roots
