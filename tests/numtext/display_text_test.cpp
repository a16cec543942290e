// Number display: the texts of the 18-digit procedure, the layout, and its
// agreement with correct rounding to within one unit of the 15th digit.
#include "numtext/display_text.h"

#include "numtext/coefficient_text.h"
#include "solver/arithmetic_mode.h"
#include "support/extended_bits.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace roots {
namespace {

using testing::DoubleFromBits;

class DisplayTextTest : public ::testing::Test {
protected:
    void SetUp() override { FloatingPointSetup(); }
};

std::string Text(double d, char separator = '.') { return NumberToDisplayText(FromDouble(d), separator); }

struct DisplayCase {
    double value;
    const char* expected;
    const char* why;
};

TEST_F(DisplayTextTest, Texts) {
    const std::vector<DisplayCase> cases = {
        {0.0, "0", ""},
        {-0.0, "0", "never -0"},
        {88, "88", ""},
        {100, "100", ""},
        {1e14, "100000000000000", "filled with zeros to 15 integer digits"},
        {-0.3096, "-0.3096", ""},
        {-7.2, "-7.2", ""},
        {12.3456, "12.3456", ""},
        {0.5, "0.5", "a 0 before the separator"},
        {2.0 / 3, "0.666666666666667", ""},
        {1.0 / 3, "0.333333333333333", ""},
        {1.0 / 7, "0.142857142857143", ""},
        {1.4142135623730951, "1.4142135623731", "the increment passes a 9 and removes it"},
        {0.1, "0.1", ""},
        {0.30000000000000004, "0.3", ""},
        {0.001234, "0.001234", ""},
        {0.0001234, "0.0001234", ""},
        {0.0001, "0.0001", "the smallest plain exponent"},
        {0.00009999, "9.999E-5", ""},
        {0.00001, "1E-5", ""},
        {0.00001234, "1.234E-5", ""},
        {-0.00001, "-1E-5", ""},
        {0.0000999999999999999, "9.99999999999999E-5", ""},
        {9.999999999999999e-5, "0.0001", "rounding carries into plain notation"},
        {123456789012345, "123456789012345", ""},
        {999999999999999, "999999999999999", ""},
        {999999999999999.4, "999999999999999", ""},
        {999999999999999.5, "1E15", "rounding carries into scientific notation"},
        {999999999999999.9, "1E15", ""},
        {1e15, "1E15", ""},
        {1234567890123456, "1.23456789012346E15", ""},
        {1e16, "1E16", ""},
        {1e22, "1E22", ""},
        {9.999999999999999e22, "1E23", ""},
        {1e300, "1E300", ""},
        {1e-300, "1E-300", ""},
        {DBL_MAX, "1.79769313486232E308", ""},
        {DBL_MIN, "2.2250738585072E-308", ""},
        {DoubleFromBits(1), "4.94065645841247E-324", "the smallest denormal"},
        {-1.234567890123456e-308, "-1.23456789012346E-308", ""},
        {1.468421896543305e-11, "1.46842189654331E-11", "the 18-digit integer ends in 500"},
        {9.941948555326785e-8, "9.94194855532679E-8", ""},
        {9.999999999999995e-291, "1E-290", "the increment carries through all 15 digits"},
        {6.771520429905995e141, "6.771520429906E141", "two rounded scaling steps"},
        {-9.69041575982343e0, "-9.69041575982343", ""},
        {std::numeric_limits<double>::infinity(), "INF", ""},
        {-std::numeric_limits<double>::infinity(), "-INF", ""},
        {std::numeric_limits<double>::quiet_NaN(), "NAN", ""},
        {-std::numeric_limits<double>::quiet_NaN(), "NAN", "never a sign"},
    };
    for (const DisplayCase& c : cases) EXPECT_EQ(Text(c.value), c.expected) << c.value << " " << c.why;
}

TEST_F(DisplayTextTest, TheSeparatorIsAParameter) {
    EXPECT_EQ(Text(0.5, ','), "0,5");
    EXPECT_EQ(Text(1.234e-5, ','), "1,234E-5");
    EXPECT_EQ(Text(88, ','), "88");
    EXPECT_EQ(Text(-12.3456, '#'), "-12#3456");
}

TEST_F(DisplayTextTest, ScientificTextsNeverStartWithZero) {
    // Where the exponent estimate is one too high (base-2 exponents -877 and
    // -681) the scaling is redone with one more power of ten.
    EXPECT_EQ(Text(9.97e-206), "9.97E-206");
    EXPECT_EQ(Text(9.93e-265), "9.93E-265");
    EXPECT_EQ(Text(std::ldexp(1.0, -681)), "9.96719495109757E-206");
    EXPECT_EQ(Text(std::ldexp(1.0, -877)), "9.9241610332961E-265");
    for (const int e2 : {-877, -681}) {
        for (double d = std::ldexp(1.0, e2); d < std::ldexp(1.0, e2 + 1); d += std::ldexp(1.0, e2 - 8)) {
            EXPECT_NE(Text(d).front(), '0') << d;
        }
    }
}

TEST_F(DisplayTextTest, ExtendedValuesBeyondTheDoubleRange) {
    EXPECT_EQ(NumberToDisplayText(CoefficientTextToNumber("1e4932", '.').value(), '.'), "1E4932");
    EXPECT_EQ(NumberToDisplayText(CoefficientTextToNumber("-1e-4900", '.').value(), '.'), "-1E-4900");
    EXPECT_EQ(NumberToDisplayText(Extended::FromBits(0x0000, 0x0000000663278E62ULL), '.'), "0")
        << "extended denormals show as zero";
    EXPECT_EQ(NumberToDisplayText(Extended::FromBits(0x4000, 0x4000000000000000ULL), '.'), "NAN")
        << "an unnormal is no number";
}

TEST_F(DisplayTextTest, DoublesAndTheirExtendedWideningGiveTheSameText) {
    std::mt19937_64 random(7);
    std::vector<double> values = {0.0, -0.0, DoubleFromBits(1), DBL_MIN, DBL_MAX, std::ldexp(1.0, -681)};
    for (int i = 0; i < 100000; ++i) values.push_back(DoubleFromBits(random()));
    for (int i = 0; i < 1000; ++i) values.push_back(DoubleFromBits(random() % (std::uint64_t{1} << 52)));
    for (const double d : values)
        ASSERT_EQ(NumberToDisplayText(d, '.'), NumberToDisplayText(FromDouble(d), '.')) << d;
}

TEST_F(DisplayTextTest, LeavesTheControlWordAlone) {
    SetControlWord(kArithmeticModeControlWord);
    (void)Text(6.771520429905995e141);
    EXPECT_EQ(ControlWord(), kArithmeticModeControlWord);
}

// Random doubles: the text follows the general layout, has at most 22
// characters, and its digits are within one unit of the 15th digit of the
// correctly rounded decimal.
TEST_F(DisplayTextTest, AgreesWithCorrectRoundingToOneUnit) {
    const std::regex plain(R"(-?(0|[1-9][0-9]{0,14})(\.[0-9]*[1-9])?)");
    const std::regex scientific(R"(-?[1-9](\.[0-9]*[1-9])?E-?[1-9][0-9]{0,3})");
    std::mt19937_64 random(42);
    int differing = 0;
    for (int i = 0; i < 200000; ++i) {
        const double d = DoubleFromBits(random() & 0x7FFFFFFFFFFFFFFFULL);
        if (!std::isfinite(d) || d == 0) continue;
        const std::string text = Text(d);
        ASSERT_LE(text.size(), 22u) << text;
        const bool isScientific = text.find('E') != std::string::npos;
        ASSERT_TRUE(std::regex_match(text, isScientific ? scientific : plain)) << text;

        char exact[40];
        std::snprintf(exact, sizeof exact, "%.14e", d);
        const double ours = std::strtod(text.c_str(), nullptr);
        const double correct = std::strtod(exact, nullptr);
        // One unit of the 15th digit; the margin absorbs the reading back.
        const double unit = std::pow(10.0, std::floor(std::log10(correct)) - 14);
        ASSERT_LE(std::fabs(ours - correct), unit * 1.5) << d << ": " << text << " vs " << exact;
        if (ours != correct) ++differing;
    }
    EXPECT_GT(differing, 0) << "the procedure is not correct rounding; some must differ";
    EXPECT_LT(differing, 200000 / 100);
}

}  // namespace
}  // namespace roots
