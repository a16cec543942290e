// The root calculation end to end: texts in, result text or error kind out,
// and the values each failing step leaves behind.
#include "solver/roots.h"

#include "solver/arithmetic_mode.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace roots {
namespace {

std::string Lines(const std::string& d, const std::string& x1, const std::string& x2) {
    return "Дискриминант равен " + d + "\rx1= " + x1 + "\rx2= " + x2;
}

class SolveQuadraticTest : public ::testing::Test {
protected:
    void SetUp() override { FloatingPointSetup(); }
    void TearDown() override { FloatingPointSetup(); }
};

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
        const bool hasRoots = c.expected != noRoots;
        EXPECT_EQ(result.status, hasRoots ? Outcome::Status::Roots : Outcome::Status::NoRoots) << c.why;
        EXPECT_EQ(result.written, hasRoots ? 6 : 4) << c.why;
    }
}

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
        EXPECT_NE(text.find(std::string("\r") + line + "\r"), std::string::npos) << b << ": " << text;
    }
    RootValues values;
    (void)SolveQuadratic(values, "-1", "-0.00005", "0", '.');
    EXPECT_EQ(values.x1, 0);
    EXPECT_FALSE(std::signbit(values.x1)) << "a small negative root rounds to +0";
}

TEST_F(SolveQuadraticTest, NoRootsLeavesTheRootsAlone) {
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
    const Outcome rejected = SolveQuadratic(values, "1", "1.5", "3", ',');
    EXPECT_EQ(rejected.status, Outcome::Status::Error);
    EXPECT_EQ(rejected.kind, ErrorKind::EConvertError);
    EXPECT_EQ(SolveQuadratic(values, "1", "-0#00025", "0", '#').text,
              Lines("6#25E-8", "0#0002", "5#42630481834786E-21"));
}

// How far a failing step got: the count of a, b, c, d, x1, x2 it stored.
struct ErrorCase {
    const char* a;
    const char* b;
    const char* c;
    ErrorKind kind;
    std::uint8_t written;
    const char* step;
};

TEST_F(SolveQuadraticTest, ErrorKindsAndTheValuesLeftBehind) {
    const std::vector<ErrorCase> cases = {
        {"x", "1", "1", ErrorKind::EConvertError, 0, "Edit1 is not a number"},
        {"1e309", "1", "1", ErrorKind::EOverflow, 0, "a beyond the double range"},
        {"1e4932", "1", "1", ErrorKind::EOverflow, 0, "a beyond the double range, inside extended"},
        {"1", "1,5", "1", ErrorKind::EConvertError, 1, "Edit2 is not a number"},
        {"1", "2", "-1e4933", ErrorKind::EConvertError, 2, "Edit3 overflows the extended range"},
        {"1", "2", "-1e309", ErrorKind::EOverflow, 2, "c beyond the double range"},
        {"1", "1.35e154", "0", ErrorKind::EOverflow, 3, "d overflows"},
        {"1e200", "0", "1e200", ErrorKind::EOverflow, 3, "d overflows before the sign test"},
        {"0", "5", "3", ErrorKind::EInvalidOp, 4, "a = 0 and sqrt(d) = b: 0/0"},
        {"0", "1.5", "3", ErrorKind::EInvalidOp, 4, "1.5 squared is exact"},
        {"0", "0", "3", ErrorKind::EInvalidOp, 4, "0/0"},
        {"-0", "-0", "3", ErrorKind::EInvalidOp, 4, "signed zeros"},
        {"0", "-5", "3", ErrorKind::EZeroDivide, 4, "negative b: sqrt(d) - b is not 0"},
        {"0", "0.1", "3", ErrorKind::EZeroDivide, 4, "ext(sqrt(ext(0.1^2))) differs from 0.1"},
        {"1e-400", "1", "1", ErrorKind::EInvalidOp, 4, "a stored as 0, and 1 squared is exact"},
        {"1e-400", "-5", "1", ErrorKind::EZeroDivide, 4, "a stored as 0"},
        {"1e-300", "-1e10", "1", ErrorKind::EOverflow, 4, "the first root overflows"},
        {"1e-295", "-1e10", "1", ErrorKind::EOverflow, 5, "the first root times 10000 overflows"},
        {"1e-290", "-1e10", "1", ErrorKind::EInvalidOp, 5, "the scaled root is beyond 2^63"},
        {"1", "-1e15", "0", ErrorKind::EInvalidOp, 5, "the scaled root 1e19 is beyond 2^63"},
        {"1", "1e154", "0", ErrorKind::EInvalidOp, 5, "the first root comes out near -1.57e137"},
        {"1e-300", "1e10", "1", ErrorKind::EOverflow, 5, "the second root overflows"},
    };
    constexpr double kSentinel = 777;
    for (const ErrorCase& c : cases) {
        RootValues values{kSentinel, kSentinel, kSentinel, kSentinel, kSentinel};
        const std::string what = std::string(c.a) + " " + c.b + " " + c.c + ": " + c.step;
        const Outcome outcome = SolveQuadratic(values, c.a, c.b, c.c, '.');
        ASSERT_EQ(outcome.status, Outcome::Status::Error) << what;
        EXPECT_EQ(outcome.kind, c.kind) << what << ": got " << ErrorKindName(outcome.kind);
        EXPECT_EQ(outcome.written, c.written) << what;
        // The count of stored values by field: a, b, c, then x1 after d.
        const std::pair<const double*, int> fields[] = {
            {&values.a, 1}, {&values.b, 2}, {&values.c, 3}, {&values.x1, 5}, {&values.x2, 6}};
        for (const auto& [field, storedFrom] : fields) {
            EXPECT_EQ(*field != kSentinel, c.written >= storedFrom) << what << ": value stored from " << storedFrom;
        }
        if (c.kind == ErrorKind::EConvertError) {
            const char* const texts[] = {c.a, c.b, c.c};
            EXPECT_EQ(outcome.text, ConvertErrorMessage(texts[c.written])) << what;
        } else {
            EXPECT_EQ(outcome.text, ArithmeticErrorMessage(c.kind)) << what;
        }
        EXPECT_EQ(ControlWord(), kArithmeticModeControlWord) << what;
        EXPECT_EQ(Status(), 0u) << what;
    }
}

ErrorKind KindOf(const Outcome& outcome) {
    EXPECT_EQ(outcome.status, Outcome::Status::Error);
    return outcome.kind;
}

TEST_F(SolveQuadraticTest, AFailingStepStoresNothing) {
    RootValues values;
    // Step 6: x1 holds the unscaled root, too large to scale.
    EXPECT_EQ(KindOf(SolveQuadratic(values, "1e-295", "-1e10", "1", '.')), ErrorKind::EOverflow);
    EXPECT_GT(values.x1, DBL_MAX / 10000);
    EXPECT_TRUE(std::isfinite(values.x1));
    // Step 7: x1 holds the scaled root, beyond the 64-bit range.
    EXPECT_EQ(KindOf(SolveQuadratic(values, "1e-290", "-1e10", "1", '.')), ErrorKind::EInvalidOp);
    EXPECT_GE(values.x1, 0x1p63);
    EXPECT_TRUE(std::isfinite(values.x1));
    // Step 9: x1 is final, and d is reported.
    const Outcome late = SolveQuadratic(values, "1e-300", "1e10", "1", '.');
    EXPECT_EQ(KindOf(late), ErrorKind::EOverflow);
    EXPECT_EQ(late.d, 1e20);
    EXPECT_EQ(values.x1, 0);
    EXPECT_FALSE(std::signbit(values.x1));
    EXPECT_EQ(values.b, 1e10);
}

TEST_F(SolveQuadraticTest, OnlyTheFirstBadTextIsReported) {
    RootValues values;
    const Outcome outcome = SolveQuadratic(values, "1", "b?", "c?", '.');
    EXPECT_EQ(KindOf(outcome), ErrorKind::EConvertError);
    EXPECT_EQ(outcome.text, "'b?' is not a valid floating point value");
}

TEST_F(SolveQuadraticTest, AnErrorLeavesTheNextCalculationUntouched) {
    RootValues values;
    const std::string first = SolveQuadratic(values, "1", "10", "3", '.').text;
    for (const char* a : {"0", "1e309", "x"}) {
        EXPECT_EQ(SolveQuadratic(values, a, "5", "3", '.').status, Outcome::Status::Error) << a;
        EXPECT_EQ(SolveQuadratic(values, "1", "10", "3", '.').text, first);
        EXPECT_EQ(SolveQuadratic(values, "1", "-0.00025", "0", '.').text,
                  Lines("6.25E-8", "0.0002", "5.42630481834786E-21"));
    }
}

TEST_F(SolveQuadraticTest, SuccessKeepsTheModeAndOnlyMaskedConditions) {
    RootValues values;
    (void)SolveQuadratic(values, "1", "10", "3", '.');
    EXPECT_EQ(ControlWord(), kArithmeticModeControlWord);
    EXPECT_EQ(Status() & kReportedConditions, 0u);
    EXPECT_EQ(KindOf(SolveQuadratic(values, "1", "2,5", "3", '.')), ErrorKind::EConvertError);
    EXPECT_EQ(ControlWord(), kArithmeticModeControlWord);
    EXPECT_EQ(Status(), 0u);
}

}  // namespace
}  // namespace roots
