// The root calculation end to end: texts in, result text out, and that an
// error leaves the next calculation alone. Every way it fails, with the
// values each failing step leaves behind, is the failure table of
// tests/oracle/failure_state_test.cpp.
#include "solver/roots.h"

#include "solver/arithmetic_mode.h"
#include "support/arithmetic_mode_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace roots {
namespace {

// The lines are separated by a bare carriage return and nothing follows the last number. Numbers
// are passed as text, so the comparison covers digits, exponent form and separator exactly.
std::string Lines(const std::string& d, const std::string& x1, const std::string& x2) {
    return "Дискриминант равен " + d + "\rx1= " + x1 + "\rx2= " + x2;
}

using SolveQuadraticTest = testing::ArithmeticModeTest;

struct ResultCase {
    const char* a;
    const char* b;
    const char* c;
    std::string expected;
    const char* why;
};

TEST_F(SolveQuadraticTest, ResultTexts) {
    const std::string noRoots(kNoRootsMessage);
    const std::vector<ResultCase> cases = {
        {"1", "10", "3", Lines("88", "-0.3096", "-9.69041575982343"), "the initial texts"},
        {"-1", "-10", "-3", Lines("88", "-9.6904", "-0.30958424017657"), "negative a swaps the roots; only x1 rounds"},
        {"1", "2", "1", Lines("0", "-1", "-1"), "a double root"},
        {"1", "1", "1", noRoots, "d = -3"},
        {"1", "10", "30", noRoots, "d = -20"},
        {"1", "-0.00025", "0", Lines("6.25E-8", "0.0002", "5.42630481834786E-21"),
         "the scaled root is exactly 2.5, to even; x2 is not 0 since ext(sqrt(d)) is not 0.00025"},
        {"-1", "-0.00025", "0", Lines("6.25E-8", "-0.0002", "-5.42630481834786E-21"), "-2.5 goes to -2"},
        {"1", "-9e14", "0", Lines("8.1E29", "900000000000000", "-0.019317626953125"), "x2 is not 0"},
        {"-1", "-922337203685477.5808", "0", Lines("8.50705917302346E29", "-922337203685478", "-0.01727294921875"),
         "the scaled root is exactly -2^63, which passes"},
        {"1e-200", "0", "1e-200", Lines("0", "0", "0"), "d underflows to -0, which is not below 0"},
    };
    for (const ResultCase& c : cases) {
        RootValues values;
        const Outcome result = SolveQuadratic(values, c.a, c.b, c.c, '.');
        EXPECT_EQ(result.text, c.expected) << c.a << " " << c.b << " " << c.c << ": " << c.why;
        // Derived from the expected text, so a row cannot contradict itself about its status.
        const bool hasRoots = c.expected != noRoots;
        EXPECT_EQ(result.status, hasRoots ? Outcome::Status::Roots : Outcome::Status::NoRoots) << c.why;
        // The count covers the values stored in RootValues: three coefficients, then two roots.
        // Without roots it stays at 3. d is not among them; it is returned in the outcome and is
        // stored in both cases.
        EXPECT_EQ(result.written, hasRoots ? 5 : 3) << c.why;
        EXPECT_TRUE(result.dStored) << c.why;
        if (hasRoots) {
            // The spans find exactly the texts between the labels.
            EXPECT_EQ(Lines(std::string(result.NumberText(0)), std::string(result.NumberText(1)),
                            std::string(result.NumberText(2))),
                      result.text)
                << c.why;
        }
    }
}

// With a = 1 and c = 0 the plus root is -b. The rows tell ties-to-even from other rules: rounding
// halves up would give 0.0001 and 0.0003 for the last two, and truncation would give 0.0003 for
// the first.
TEST_F(SolveQuadraticTest, FourDecimalsRoundTiesToEven) {
    // The double nearest to each b, times 10000, is exactly the tie shown.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"-0.00035", "x1= 0.0004"},  // 3.5 goes to 4
        {"-0.00005", "x1= 0"},       // 0.5 goes to 0
        {"-0.00025", "x1= 0.0002"},  // 2.5 goes to 2
    };
    for (const auto& [b, line] : cases) {
        RootValues values;
        const std::string text = SolveQuadratic(values, "1", b, "0", '.').text;
        // The carriage returns on both sides make this match a whole line; without the second,
        // "x1= 0" would also be found in "x1= 0.0001".
        EXPECT_NE(text.find(std::string("\r") + line + "\r"), std::string::npos) << b << ": " << text;
    }
    RootValues values;
    (void)SolveQuadratic(values, "-1", "-0.00005", "0", '.');
    // This comparison also holds for -0, hence the separate sign check. The scaled root is -0.5,
    // which a rounding that stays in floating point would turn into -0.
    EXPECT_EQ(values.x1, 0);
    EXPECT_FALSE(std::signbit(values.x1)) << "a small negative root rounds to +0";
}

TEST_F(SolveQuadraticTest, NoRootsLeavesTheRootsAlone) {
    // 11 and 22 are markers in x1 and x2. d = 1 - 4 = -3 ends the calculation after the
    // coefficients are stored, so a changes while the markers stay.
    RootValues values{0, 0, 0, 11, 22};
    EXPECT_EQ(SolveQuadratic(values, "1", "1", "1", '.').d, -3);
    EXPECT_EQ(values.a, 1);
    EXPECT_EQ(values.x1, 11);
    EXPECT_EQ(values.x2, 22);
}

TEST_F(SolveQuadraticTest, TheSeparatorReadsAndWritesNumbers) {
    RootValues values;
    EXPECT_EQ(SolveQuadratic(values, "1", "-0,00025", "0", ',').text,
              Lines("6,25E-8", "0,0002", "5,42630481834786E-21"));
    EXPECT_EQ(SolveQuadratic(values, "1", "10", "3", ',').text, Lines("88", "-0,3096", "-9,69041575982343"));
    // With a comma as separator a full stop is an error; it is neither skipped nor taken as the
    // end of the number.
    const Outcome rejected = SolveQuadratic(values, "1", "1.5", "3", ',');
    EXPECT_EQ(rejected.status, Outcome::Status::Error);
    EXPECT_EQ(rejected.kind, ErrorKind::EConvertError);
    // An unusual character shows that the separator is taken from the argument and not limited to
    // comma and full stop.
    EXPECT_EQ(SolveQuadratic(values, "1", "-0#00025", "0", '#').text,
              Lines("6#25E-8", "0#0002", "5#42630481834786E-21"));
}

// EXPECT does not end the test, so the kind is still returned and compared when the status is
// wrong, and both failures are reported.
ErrorKind KindOf(const Outcome& outcome) {
    EXPECT_EQ(outcome.status, Outcome::Status::Error);
    return outcome.kind;
}

TEST_F(SolveQuadraticTest, AnErrorLeavesTheNextCalculationUntouched) {
    RootValues values;
    const std::string first = SolveQuadratic(values, "1", "10", "3", '.').text;
    // The three inputs fail at different points: "0" is a valid number but makes the divisor 2a
    // zero, "1e309" is beyond the range of a double, and "x" is not a number.
    for (const char* a : {"0", "1e309", "x"}) {
        EXPECT_EQ(SolveQuadratic(values, a, "5", "3", '.').status, Outcome::Status::Error) << a;
        EXPECT_EQ(SolveQuadratic(values, "1", "10", "3", '.').text, first);
        // The tiny x2 exists only because the square root is held in extended precision, so a
        // precision setting changed by the error would show here even if the first result still
        // matched.
        EXPECT_EQ(SolveQuadratic(values, "1", "-0.00025", "0", '.').text,
                  Lines("6.25E-8", "0.0002", "5.42630481834786E-21"));
    }
}

TEST_F(SolveQuadraticTest, ARecycledTextGivesTheSameOutcomes) {
    // Each calculation reuses the text of the one before, longer or shorter,
    // and must give what the plain form gives, values included.
    const std::vector<std::vector<const char*>> lines = {
        {"1", "10", "3"}, {"1", "-0.00025", "0"}, {"1", "1", "1"}, {"1", "2", "1"}, {"x", "1", "1"},
        {"0", "-5", "3"}, {"1", "10", "3"}, {"1e309", "1", "1"}, {"-1", "-922337203685477.5808", "0"},
    };
    // Both sets start with the same distinct values and are carried from line to line, so a field
    // that one form writes and the other leaves alone makes them differ.
    RootValues plainValues{1, 2, 3, 4, 5};
    RootValues recycledValues = plainValues;
    std::string recycled(300, '#');  // longer than any result text
    for (const auto& line : lines) {
        const Outcome plain = SolveQuadratic(plainValues, line[0], line[1], line[2], '.');
        // The text is moved in and taken back from the outcome at the end of the loop. In between,
        // the moved-from string must not be read.
        Outcome outcome = SolveQuadratic(recycledValues, line[0], line[1], line[2], '.', std::move(recycled));
        EXPECT_EQ(outcome.text, plain.text) << line[0] << " " << line[1] << " " << line[2];
        EXPECT_EQ(outcome.status, plain.status) << line[0];
        EXPECT_EQ(outcome.kind, plain.kind) << line[0];
        EXPECT_EQ(outcome.written, plain.written) << line[0];
        EXPECT_EQ(outcome.dStored, plain.dStored) << line[0];
        // Compares bytes, not numbers, so +0 and -0 count as different.
        EXPECT_EQ(std::memcmp(&recycledValues, &plainValues, sizeof plainValues), 0) << line[0];
        recycled = std::move(outcome.text);
    }
}

TEST_F(SolveQuadraticTest, SuccessKeepsTheModeAndOnlyMaskedConditions) {
    RootValues values;
    (void)SolveQuadratic(values, "1", "10", "3", '.');
    EXPECT_EQ(ControlWord(), kArithmeticModeControlWord);
    // The status as a whole need not be 0: the square root of 88 is inexact, and that condition is
    // silent. Only the reported ones must be clear.
    EXPECT_EQ(Status() & kReportedConditions, 0u);
    // A failing calculation must leave the same state as a successful one, so the two checks are
    // repeated after it.
    EXPECT_EQ(KindOf(SolveQuadratic(values, "1", "2,5", "3", '.')), ErrorKind::EConvertError);
    EXPECT_EQ(ControlWord(), kArithmeticModeControlWord);
    EXPECT_EQ(Status() & kReportedConditions, 0u);
}

}  // namespace
}  // namespace roots
