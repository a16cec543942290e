// The oracle checked on its own, against values worked out independently
// (exact bits of documented conversions, the traces of the display procedure,
// store roundings derived from integers), so that a sweep that agrees with
// the product is not two copies of one mistake. Then the product's power
// tables against MPFR's powers of ten.
#include "oracle/mpfr_oracle.h"

#include "numtext/power_of_ten.h"
#include "solver/arithmetic_mode.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

namespace roots::oracle {
namespace {

struct ConversionRow {
    const char* text;
    char separator;
    bool accepted;
    Ext80 value;
    const char* why;
};

TEST(OracleSelfTest, ConversionKnownAnswers) {
    const std::vector<ConversionRow> rows = {
        {"  1,5  ", ',', true, {0x3FFF, 0xC000000000000000ULL}, "blanks around"},
        {"1.5", ',', false, {}, "the other separator"},
        {"-,", ',', true, {0x8000, 0}, "negative zero"},
        {"1e", '.', true, {0x3FFF, 0x8000000000000000ULL}, "no exponent digits"},
        {"1e0500", '.', true, PowerOfTen(500), "the exponent stops at 500, all digits used"},
        {"1e5000", '.', false, {}, "a digit left after the exponent stops"},
        {"1e4932", '.', true, {0x7FFE, 0xD72CB2A95C7EF6CDULL}, "largest power that fits"},
        {"1e4933", '.', false, {}, "overflow"},
        {"1e-4940", '.', true, {0x0000, 0x0000000663278E62ULL}, "a denormal"},
        {"0,1", ',', true, {0x3FFB, 0xCCCCCCCCCCCCCCCDULL}, ""},
        {"123456789012345678901234567890", '.', true, {0x405F, 0xC77487FB61B9F076ULL}, "rounded at every digit"},
        {"1e300", '.', true, {0x43E3, 0xBF21E44003ACDD2CULL}, "10^12 times the rounded 10^288"},
        {"398402e-20", '.', true, {0x3FCF, 0x8F8A1941EE37B400ULL}, "halfway between two doubles"},
        {" - 1", '.', false, {}, "a blank after the sign"},
        {"\t1", '.', false, {}, "a tab is no blank"},
    };
    for (const ConversionRow& row : rows) {
        const Conversion c = ConvertText(row.text, row.separator);
        EXPECT_EQ(c.accepted, row.accepted) << row.text << ": " << row.why;
        if (c.accepted && row.accepted) {
            EXPECT_EQ(ToString(c.value), ToString(row.value)) << row.text << ": " << row.why;
        }
    }
    // 5200 zeros after "1,": the integer 10^5200 overflows before any scaling.
    EXPECT_FALSE(ConvertText("1," + std::string(5200, '0'), ',').accepted);
    // n = -5121: beyond the scaling bound, +0.
    const Conversion tiny = ConvertText("0," + std::string(5120, '0') + "1", ',');
    ASSERT_TRUE(tiny.accepted);
    EXPECT_EQ(ToString(tiny.value), ToString(Ext80{0, 0}));
}

TEST(OracleSelfTest, StoresRoundOnceWithGradualUnderflow) {
    // The tie 398402e-20 goes to the even neighbour.
    EXPECT_EQ(StoreToDouble(Ext80{0x3FCF, 0x8F8A1941EE37B400ULL}), 0x3CF1F143283DC6F6ULL);
    // 2^-1075 is half the smallest denormal: a tie, to even (zero); one unit
    // of the extended significand more goes up to 2^-1074.
    const std::uint16_t field1075 = 16383 - 1075;
    EXPECT_EQ(StoreToDouble(Ext80{field1075, 0x8000000000000000ULL}), 0u);
    EXPECT_EQ(StoreToDouble(Ext80{field1075, 0x8000000000000001ULL}), 1u);
    EXPECT_EQ(StoreToDouble(Ext80{static_cast<std::uint16_t>(0x8000 | field1075), 0x8000000000000001ULL}),
              0x8000000000000001ULL);
    // 1.5 · 2^-1074 ties between 1 and 2 units: to 2; 2.5 units to 2.
    EXPECT_EQ(StoreToDouble(Ext80{16383 - 1074, 0xC000000000000000ULL}), 2u);
    EXPECT_EQ(StoreToDouble(Ext80{16383 - 1073, 0xA000000000000000ULL}), 2u);
    // Just below 2^-1022 by half a denormal unit: a tie between the largest
    // denormal and the smallest normal, to even (the normal).
    EXPECT_EQ(StoreToDouble(Ext80{16383 - 1023, 0xFFFFFFFFFFFFF800ULL}), 0x0010000000000000ULL);
    // Overflow from 2^1024 - 2^970 on; just below it rounds to the largest.
    EXPECT_EQ(StoreToDouble(Ext80{16383 + 1023, 0xFFFFFFFFFFFFFC00ULL}), std::nullopt);
    EXPECT_EQ(StoreToDouble(Ext80{16383 + 1023, 0xFFFFFFFFFFFFFBFFULL}), 0x7FEFFFFFFFFFFFFFULL);
    EXPECT_EQ(StoreToDouble(Ext80{0x8000 | 0x7FFE, 0x8000000000000000ULL}), std::nullopt);
}

struct DisplayRow {
    double value;
    const char* text;
};

TEST(OracleSelfTest, DisplayKnownAnswers) {
    const std::vector<DisplayRow> rows = {
        {0.0, "0"},
        {-0.0, "0"},
        {88, "88"},
        {1e14, "100000000000000"},
        {-0.3096, "-0.3096"},
        {0.1, "0.1"},
        {std::sqrt(2.0), "1.4142135623731"},
        {0.0001, "0.0001"},
        {0.00009999, "9.999E-5"},
        {9.999999999999999e-5, "0.0001"},
        {999999999999999.5, "1E15"},
        {1234567890123456, "1.23456789012346E15"},
        {9.999999999999999e22, "1E23"},
        {1.7976931348623157e308, "1.79769313486232E308"},
        {2.2250738585072014e-308, "2.2250738585072E-308"},
        {4.9406564584124654e-324, "4.94065645841247E-324"},
        {1.468421896543305e-11, "1.46842189654331E-11"},
        {9.941948555326785e-8, "9.94194855532679E-8"},
        {9.999999999999995e-291, "1E-290"},
        {6.771520429905995e141, "6.771520429906E141"},
        {INFINITY, "INF"},
        {-INFINITY, "-INF"},
        {NAN, "NAN"},
    };
    for (const DisplayRow& row : rows)
        EXPECT_EQ(DisplayDouble(std::bit_cast<std::uint64_t>(row.value), '.'), row.text) << row.value;
    EXPECT_EQ(DisplayDouble(std::bit_cast<std::uint64_t>(1.234e-5), ','), "1,234E-5");
    // The band where the estimate is one too high: a first digit of 9, never 0.
    EXPECT_EQ(DisplayDouble(std::bit_cast<std::uint64_t>(9.97e-206), '.'), "9.97E-206");
}

TEST(OracleSelfTest, CalculationKnownAnswers) {
    const Calculation initial = Solve("1", "10", "3", '.');
    EXPECT_EQ(initial.outcome, Outcome::kRoots);
    EXPECT_EQ(initial.text, "Дискриминант равен 88\rx1= -0.3096\rx2= -9.69041575982343");
    EXPECT_EQ(Solve("1", "-0.00025", "0", '.').text, "Дискриминант равен 6.25E-8\rx1= 0.0002\rx2= 5.42630481834786E-21");
    EXPECT_EQ(Solve("1", "1", "1", '.').outcome, Outcome::kNoRoots);
    EXPECT_EQ(Solve("1e-200", "0", "1e-200", '.').text, "Дискриминант равен 0\rx1= 0\rx2= 0");

    // -922337203685477.5808: the scaled root is exactly -2^63, which passes.
    EXPECT_EQ(Solve("-1", "-922337203685477.5808", "0", '.').outcome, Outcome::kRoots);
}

// The oracle's tables, MPFR's correctly rounded powers of ten, entry by entry
// against the product's, which tests/numtext checks against the exact powers
// and the known entries: multiplying 1 by an entry (and by 10^0) is exact, so
// the scaling returns the entry itself.
TEST(OracleSelfTest, ProductPowerTablesAreMpfrsPowersOfTen) {
    FloatingPointSetup();
    std::vector<int> powers;
    for (int k = 0; k < 32; ++k) powers.push_back(k);
    for (int j = 1; j <= 15; ++j) powers.push_back(32 * j);
    for (int k = 1; k <= 9; ++k) powers.push_back(512 * k);
    for (const int k : powers) {
        const Extended entry = roots::ScaleByPowerOfTen(FromInt64(1), k);
        EXPECT_EQ(ToString(Ext80{entry.SignAndExponent(), entry.Significand()}), ToString(PowerOfTen(k))) << "10^" << k;
    }
}

}  // namespace
}  // namespace roots::oracle
