// The state a failing calculation leaves behind. After an arithmetic error
// the floating-point set-up has run again: control word of the arithmetic
// mode, no conditions pending, and (on the x87) an empty register stack. After
// a conversion error the mode is in force and the status clear. The
// module-level values are the ones the failing step's row of the failure
// table names, with the bits the oracle computes; the others keep what the
// calculation before left in them.
#include "oracle/mpfr_oracle.h"

#include "solver/arithmetic_mode.h"
#include "solver/roots.h"
#include "support/arithmetic_mode_fixture.h"
#include "support/oracle_outcome.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace roots::oracle {
namespace {

struct UnitState {
    std::uint16_t controlWord;
    unsigned conditions;
    bool stackEmpty;  // always true for the software backend, which has no stack
};

UnitState ReadUnitState() {
    UnitState state{ControlWord(), Status(), true};
#if !ROOTS_SOFT_EXTENDED
    // The environment: control word, status word (stack top in bits 11..13),
    // tag word (2 bits per register, 11 = empty). Storing it masks every
    // condition, so it is loaded straight back.
    unsigned char environment[28];
    asm volatile("fnstenv %0\n\tfldenv %0" : "+m"(environment));
    std::uint16_t statusWord, tagWord;
    std::memcpy(&statusWord, environment + 4, 2);
    std::memcpy(&tagWord, environment + 8, 2);
    state.stackEmpty = tagWord == 0xFFFF && (statusWord & 0x3800) == 0;
#endif
    return state;
}

::testing::AssertionResult IsStartUpState(const UnitState& s) {
    if (s.controlWord == kArithmeticModeControlWord && s.conditions == 0 && s.stackEmpty)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hex << "control word 0x" << s.controlWord << ", conditions 0x"
                                         << s.conditions << (s.stackEmpty ? "" : ", registers in use");
}

std::vector<std::uint64_t> BitsOf(const RootValues& v) {
    return {std::bit_cast<std::uint64_t>(v.a), std::bit_cast<std::uint64_t>(v.b), std::bit_cast<std::uint64_t>(v.c),
            std::bit_cast<std::uint64_t>(v.x1), std::bit_cast<std::uint64_t>(v.x2)};
}

// The failure table: one row per way a calculation fails, with how many of
// a, b, c, x1 the failing step leaves stored (x1 counts from its first
// store) and whether it stored d.
struct FailureRow {
    const char *a, *b, *c;
    Outcome outcome;
    std::uint8_t written;
    bool dStored;
    const char* step;
};

const std::vector<FailureRow>& FailureRows() {
    static const std::vector<FailureRow> rows = {
        {"x", "1", "1", Outcome::kConvertError, 0, false, "step 1, Edit1 not a number"},
        {"1,5", "1", "1", Outcome::kConvertError, 0, false, "step 1, Edit1 with the wrong separator"},
        {"1e309", "1", "1", Outcome::kOverflow, 0, false, "step 1, a beyond the double range"},
        {"1e4932", "1", "1", Outcome::kOverflow, 0, false, "step 1, a beyond the double range, inside extended"},
        {"1", "x", "1", Outcome::kConvertError, 1, false, "step 1, Edit2 not a number"},
        {"1", "b?", "c?", Outcome::kConvertError, 1, false, "step 1, only the first bad text is reported"},
        {"1e-400", "x", "1", Outcome::kConvertError, 1, false, "step 1, Edit2, after a store that underflowed"},
        {"1", "-1e4932", "1", Outcome::kOverflow, 1, false, "step 1, b beyond the double range"},
        {"1", "2", "1e4933", Outcome::kConvertError, 2, false, "step 1, Edit3 overflows the extended range"},
        {"1", "2", "-1e309", Outcome::kOverflow, 2, false, "step 1, c beyond the double range"},
        {"1", "1.35e154", "0", Outcome::kOverflow, 3, false, "step 2, d too large"},
        {"-1e200", "0", "1e200", Outcome::kOverflow, 3, false, "step 2, d too large and positive"},
        {"1e200", "0", "1e200", Outcome::kOverflow, 3, false, "step 2, d too large and negative: before the sign test"},
        {"0", "5", "3", Outcome::kInvalidOp, 3, true, "step 5, a = 0 and sqrt(d) = b: 0/0"},
        {"0", "1.5", "3", Outcome::kInvalidOp, 3, true, "step 5, 0/0: 1.5 squared is exact"},
        {"0", "0", "3", Outcome::kInvalidOp, 3, true, "step 5, 0/0"},
        {"-0", "-0", "3", Outcome::kInvalidOp, 3, true, "step 5, 0/0 with signed zeros"},
        {"1e-400", "1", "1", Outcome::kInvalidOp, 3, true, "step 5, 0/0: a stored as 0"},
        {"0", "-5", "3", Outcome::kZeroDivide, 3, true, "step 5, x/0: for a negative b sqrt(d) - b is not 0"},
        {"0", "0.1", "3", Outcome::kZeroDivide, 3, true, "step 5, x/0: ext(sqrt(ext(0.1^2))) differs from 0.1"},
        {"1e-400", "-5", "1", Outcome::kZeroDivide, 3, true, "step 5, x/0: a stored as 0"},
        {"1e-300", "-1e10", "1", Outcome::kOverflow, 3, true, "step 5, the first root too large"},
        {"1e-295", "-1e10", "1", Outcome::kOverflow, 4, true, "step 6, the scaled root too large"},
        {"1e-290", "-1e10", "1", Outcome::kInvalidOp, 4, true, "step 7, beyond the 64-bit integers"},
        {"1", "-1e15", "0", Outcome::kInvalidOp, 4, true, "step 7, the scaled root 1e19"},
        {"-1", "-1e15", "0", Outcome::kInvalidOp, 4, true, "step 7, below -2^63"},
        {"1", "1e154", "0", Outcome::kInvalidOp, 4, true, "step 7, the first root comes out near -1.57e137"},
        {"1e-300", "1e10", "1", Outcome::kOverflow, 4, true, "step 9, the second root too large"},
    };
    return rows;
}

// The oracle's mask of written values (a, b, c, x1, x2) for a count of the
// first of them.
unsigned WrittenMask(unsigned written) { return (1u << written) - 1; }

using FailureStateTest = testing::ArithmeticModeTest;

// The oracle agrees with the table on the kind, on what is written and on
// the text it quotes, so the comparisons below compare with the right values.
TEST_F(FailureStateTest, TheOracleFollowsTheFailureTable) {
    for (const FailureRow& row : FailureRows()) {
        const Calculation expected = Solve(row.a, row.b, row.c, '.');
        EXPECT_EQ(expected.outcome, row.outcome) << row.step;
        EXPECT_EQ(expected.written, WrittenMask(row.written)) << row.step;
        EXPECT_EQ(expected.dStored, row.dStored) << row.step;
        if (row.outcome == Outcome::kConvertError) {
            EXPECT_EQ(expected.badText, row.written) << row.step;
        }
    }
}

// After each row, from a unit with masked conditions still pending from the
// calculation before (inexact, underflow and denormal from a result that
// underflows), and after a calculation whose values the failing one must
// partly keep: the kind, the message, the count of stored values and the
// discriminant the outcome reports, the values themselves, and the unit.
TEST_F(FailureStateTest, EveryErrorKindLeavesTheStartUpStateAndTheTablesValues) {
    const char* const before[][3] = {{"1", "10", "3"}, {"1e-200", "0", "1e-200"}, {"1", "1e-160", "0"}};
    for (const auto& previous : before) {
        for (const FailureRow& row : FailureRows()) {
            RootValues values;
            const roots::Outcome first = SolveQuadratic(values, previous[0], previous[1], previous[2], '.');
            ASSERT_EQ(first.status, roots::Outcome::Status::Roots) << previous[0];
            const std::vector<std::uint64_t> kept = BitsOf(values);

            const Calculation expected = Solve(row.a, row.b, row.c, '.');
            const roots::Outcome outcome = SolveQuadratic(values, row.a, row.b, row.c, '.');
            const UnitState state = ReadUnitState();
            const std::string what = std::string(row.step) + ", after " + previous[0] + " " + previous[1] + " " + previous[2];
            EXPECT_EQ(OutcomeOf(outcome), row.outcome) << what;
            EXPECT_TRUE(IsStartUpState(state)) << what;
            const std::string_view texts[] = {row.a, row.b, row.c};
            EXPECT_EQ(outcome.text, OutcomeMessage(row.outcome, texts[expected.badText])) << what;
            EXPECT_EQ(outcome.written, row.written) << what;
            EXPECT_EQ(outcome.dStored, row.dStored) << what;
            if (row.dStored) {
                EXPECT_EQ(std::bit_cast<std::uint64_t>(outcome.d), expected.d) << what;
            }

            const std::vector<std::uint64_t> now = BitsOf(values);
            for (unsigned i = 0; i < Calculation::kValueCount; ++i) {
                const std::uint64_t want = (expected.written >> i) & 1 ? expected.values[i] : kept[i];
                EXPECT_EQ(now[i], want) << what << ": value " << i;
            }
        }
    }
}

// Failures one after another, with successes and the no-roots message
// between them: each good calculation gives the oracle's text, so nothing of
// a failure (rounding, masks, pending conditions, register contents) reaches
// the next one.
TEST_F(FailureStateTest, AlternatingFailuresAndSuccessesStayExact) {
    const char* const good[][3] = {{"1", "10", "3"}, {"1", "-0.00025", "0"}, {"-1", "-922337203685477.5808", "0"},
                                   {"2", "-3.0000000000000004", "1.0000000000000002"}};
    RootValues values;
    for (int round = 0; round < 3; ++round) {
        for (const FailureRow& row : FailureRows()) {
            EXPECT_EQ(OutcomeOf(SolveQuadratic(values, row.a, row.b, row.c, '.')), row.outcome) << row.step;
            EXPECT_TRUE(IsStartUpState(ReadUnitState())) << row.step;
            EXPECT_EQ(OutcomeOf(SolveQuadratic(values, "1", "1", "1", '.')), Outcome::kNoRoots);
            for (const auto& g : good) {
                const roots::Outcome result = SolveQuadratic(values, g[0], g[1], g[2], '.');
                EXPECT_EQ(result.text, Solve(g[0], g[1], g[2], '.').text) << g[0] << " " << g[1] << " " << g[2]
                                                                          << " after " << row.step;
                EXPECT_EQ(ControlWord(), kArithmeticModeControlWord);
                EXPECT_EQ(Status() & kReportedConditions, 0u);
            }
        }
    }
}

}  // namespace
}  // namespace roots::oracle
