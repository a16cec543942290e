// Number display: the texts of the 18-digit procedure, the layout, and its
// agreement with correct rounding to within one unit of the 15th digit.
#include "numtext/display_text.h"

#include "numtext/coefficient_text.h"
#include "solver/arithmetic_mode.h"
#include "support/arithmetic_mode_fixture.h"
#include "support/extended_bits.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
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

using DisplayTextTest = testing::ArithmeticModeTest;

std::string Text(double d, char separator = '.') { return NumberToDisplayText(d, separator); }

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


// ---- The exponent estimate, against exact decimal exponents ----

// The decimal exponent E of v > 0, 10^(E-1) <= v < 10^E, the one a
// DecimalForm carries, worked out in big integers.

// A natural number in 32-bit limbs, least significant first.
class BigNat {
public:
    explicit BigNat(std::uint64_t v) : limbs_{static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(v >> 32)} {}
    void MulSmall(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs_) {
            const std::uint64_t product = std::uint64_t{limb} * factor + carry;
            limb = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
    }
    void ShiftLeft(int bits) {
        for (; bits >= 16; bits -= 16) MulSmall(1u << 16);
        if (bits > 0) MulSmall(1u << bits);
    }
    friend int Compare(BigNat a, BigNat b) {
        a.Trim();
        b.Trim();
        if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
        for (std::size_t i = a.limbs_.size(); i-- > 0;)
            if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
        return 0;
    }

private:
    void Trim() {
        while (limbs_.size() > 1 && limbs_.back() == 0) limbs_.pop_back();
    }
    std::vector<std::uint32_t> limbs_;
};

// The sign of m·2^q - 10^k, with 10^k = 2^k·5^k.
int CompareWithPowerOfTen(std::uint64_t m, int q, int k) {
    BigNat left(m), right(1);
    for (int i = 0; i < (k < 0 ? -k : k); ++i) (k < 0 ? left : right).MulSmall(5);
    if (q - k >= 0)
        left.ShiftLeft(q - k);
    else
        right.ShiftLeft(k - q);
    return Compare(left, right);
}

int DecimalExponentOf(double v, int guess) {
    int q = 0;
    const double fraction = std::frexp(v, &q);  // v = fraction · 2^q, fraction in [0.5, 1)
    const auto m = static_cast<std::uint64_t>(std::ldexp(fraction, 64 - 11));
    q -= 64 - 11;
    int e = guess;
    while (CompareWithPowerOfTen(m, q, e) >= 0) ++e;
    while (CompareWithPowerOfTen(m, q, e - 1) < 0) --e;
    return e;
}

// digits[n]: how many decimal digits 2^n has, n = 0 .. count - 1.
std::vector<int> DigitCountsOfPowersOfTwo(int count) {
    std::vector<std::uint32_t> limbs{1};  // 2^n in base 10^9
    std::vector<int> digits;
    for (int n = 0; n < count; ++n) {
        int top = 0;
        for (std::uint32_t t = limbs.back(); t != 0; t /= 10) ++top;
        digits.push_back(static_cast<int>(limbs.size() - 1) * 9 + top);
        std::uint32_t carry = 0;
        for (std::uint32_t& limb : limbs) {
            const std::uint32_t doubled = limb * 2 + carry;
            limb = doubled % 1'000'000'000;
            carry = doubled / 1'000'000'000;
        }
        if (carry != 0) limbs.push_back(carry);
    }
    return digits;
}

// The exponents of the values of one binade [2^e2, 2^(e2+1)): of 2^e2, and
// of the largest value below 2^(e2+1).
struct BinadeExponents {
    int lowest, highest;
};

class ExponentEstimateTest : public ::testing::Test {
protected:
    static constexpr int kLowestE2 = -16445;  // the smallest extended denormal
    static constexpr int kHighestE2 = 16383;

    static BinadeExponents Exact(int e2) {
        static const std::vector<int> digits = DigitCountsOfPowersOfTwo(-kLowestE2 + 2);
        // 2^e has the exponent digits(e) for e >= 0; 10^-digits(n) < 2^-n <
        // 10^(1-digits(n)) for n > 0, since no 2^n with n > 0 is a power of ten.
        const auto exponentOfPowerOfTwo = [](int e) {
            return e >= 0 ? digits[static_cast<std::size_t>(e)] : 1 - digits[static_cast<std::size_t>(-e)];
        };
        // Below 2^(e2+1) the exponent is that of 2^(e2+1), except below 1 = 10^0.
        return {exponentOfPowerOfTwo(e2), exponentOfPowerOfTwo(e2 + 1) - (e2 + 1 == 0 ? 1 : 0)};
    }
};

TEST_F(ExponentEstimateTest, IsWithinOneOfEveryValueOfEveryBinadeOfTheExtendedRange) {
    int tooHigh = 0, tooLow = 0;
    for (int e2 = kLowestE2; e2 <= kHighestE2; ++e2) {
        const BinadeExponents exact = Exact(e2);
        const int estimate = EstimateDecimalExponent(e2);
        ASSERT_LE(exact.highest - exact.lowest, 1) << "2^" << e2 << ": a binade spans at most one power of ten";
        ASSERT_LE(estimate, exact.lowest + 1) << "2^" << e2 << ": " << estimate << ", exact " << exact.lowest;
        ASSERT_GE(estimate, exact.highest - 1) << "2^" << e2 << ": " << estimate << ", exact up to " << exact.highest;
        tooHigh += estimate > exact.lowest;
        tooLow += estimate < exact.highest;
    }
    // Both corrections are needed somewhere, so the next test has work to do.
    EXPECT_GT(tooHigh, 0);
    EXPECT_GT(tooLow, 0);
}

// Every double binade where the estimate is one off for some of its values:
// at both ends and next to the power of ten inside it, the decomposition has
// a first digit that is not 0 and the exact exponent (one more only when the
// 15 digits round up to the next power of ten, "1"), and the scaled value
// fitted the 64-bit integers, 2^(e2+1) · 10^(18 - estimate) <= 2^63.
TEST_F(ExponentEstimateTest, TheDecompositionCorrectsEveryOffByOneOfTheDoubles) {
    FloatingPointSetup();
    int corrected = 0;
    for (int e2 = -1074; e2 <= 1023; ++e2) {
        const BinadeExponents exact = Exact(e2);
        const int estimate = EstimateDecimalExponent(e2);
        ASSERT_LE(CompareWithPowerOfTen(1, e2 + 1 - 63, estimate - 18), 0) << "2^" << e2 << ": the scaled value overflows";
        if (estimate == exact.lowest && estimate == exact.highest) continue;
        ++corrected;

        const double lowest = std::ldexp(1.0, e2);
        const double highest = e2 == 1023 ? DBL_MAX : std::nextafter(std::ldexp(1.0, e2 + 1), 0.0);
        std::vector<double> values = {lowest, highest};
        if (exact.highest > exact.lowest) {
            // 10^lowest lies inside the binade: the doubles around it.
            const double power = std::strtod(("1e" + std::to_string(exact.lowest)).c_str(), nullptr);
            for (const double v : {std::nextafter(power, 0.0), power, std::nextafter(power, HUGE_VAL)})
                if (v >= lowest && v <= highest) values.push_back(v);
        }
        for (const double v : values) {
            const int expected = DecimalExponentOf(v, estimate);
            const DecimalForm form = DecomposeForDisplay(v);
            const std::string digits(form.digits, form.digitCount);
            ASSERT_FALSE(digits.empty()) << v;
            EXPECT_NE(digits.front(), '0') << v << " (2^" << e2 << ")";
            const bool roundedUp = form.exponent == expected + 1 && digits == "1";
            EXPECT_TRUE(form.exponent == expected || roundedUp)
                << v << " (2^" << e2 << "): exponent " << form.exponent << ", exact " << expected << ", estimate " << estimate;
        }
    }
    EXPECT_GT(corrected, 0);
}

}  // namespace
}  // namespace roots
