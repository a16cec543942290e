// Coefficient text conversion: the syntax, the exact bits of the result, and
// the unit's state on return.
#include "numtext/coefficient_text.h"

#include "numtext/power_of_ten.h"
#include "solver/arithmetic_mode.h"
#include "support/arithmetic_mode_fixture.h"
#include "support/extended_bits.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace roots {
namespace {

using testing::Bits;
using testing::BitsOf;

constexpr std::uint64_t kTop = 0x8000000000000000ULL;

// The bits of an accepted text; a rejected one fails the test.
Bits Converted(const std::string& text, char separator) {
    const std::optional<Extended> v = CoefficientTextToNumber(text, separator);
    if (!v) {
        ADD_FAILURE() << '"' << text << "\" rejected";
        return {0xFFFF, 0};
    }
    return BitsOf(*v);
}

bool Rejected(const std::string& text, char separator) { return !CoefficientTextToNumber(text, separator); }

using CoefficientTextTest = testing::ArithmeticModeTest;

struct AcceptedCase {
    std::string text;
    char separator;
    Bits expected;
    const char* why;
};

TEST_F(CoefficientTextTest, AcceptedTextsGiveExactBits) {
    const std::vector<AcceptedCase> cases = {
        {"  1,5  ", ',', {0x3FFF, 0xC000000000000000ULL}, "blanks around"},
        {"1.5", '.', {0x3FFF, 0xC000000000000000ULL}, ""},
        {",", ',', {0x0000, 0}, "the separator alone is a mantissa"},
        {"-,", ',', {0x8000, 0}, "negative zero"},
        {"-0", ',', {0x8000, 0}, "negative zero"},
        {",5", ',', {0x3FFE, kTop}, ""},
        {"5,", ',', {0x4001, 0xA000000000000000ULL}, ""},
        {",E5", ',', {0x0000, 0}, ""},
        {"+5", ',', {0x4001, 0xA000000000000000ULL}, ""},
        {"1e", '.', {0x3FFF, kTop}, "no exponent digits: exponent 0"},
        {"1E+", '.', {0x3FFF, kTop}, ""},
        {"1e-", '.', {0x3FFF, kTop}, ""},
        {"000000000000000000000000000001", '.', {0x3FFF, kTop}, "leading zeros"},
        {"1e4932", '.', {0x7FFE, 0xD72CB2A95C7EF6CDULL}, "the largest power that fits"},
        {"0e4999", '.', {0x0000, 0}, ""},
        {"1e-4999", '.', {0x0000, 0}, "underflow is no reason to reject"},
        {"1e-4940", '.', {0x0000, 0x0000000663278E62ULL}, "a denormal extended"},
        {"0,1", ',', {0x3FFB, 0xCCCCCCCCCCCCCCCDULL}, ""},
        {"123456789012345678901234567890", '.', {0x405F, 0xC77487FB61B9F076ULL},
         "one unit below the nearest (F077): a rounding at every digit"},
        {"1e300", '.', {0x43E3, 0xBF21E44003ACDD2CULL}, "one unit below the nearest (DD2D): 10^12 times ext(10^288)"},
        {"398402e-20", '.', {0x3FCF, 0x8F8A1941EE37B400ULL}, "halfway between two doubles"},
        {"18446744073709551615", '.', {0x403E, ~0ULL}, "2^64 - 1: still exact"},
        {"18446744073709551616", '.', {0x403F, kTop}, "2^64: the first rounded addition"},
        {"18446744073709551617", '.', {0x403F, kTop}, "2^64 + 1 is a tie, to even"},
        {"18446744073709551619", '.', {0x403F, kTop | 2}, "2^64 + 3 is a tie, to even (up)"},
        {"1,2e3", ',', {0x4009, 0x9600000000000000ULL}, "fraction digits and an exponent"},
        {"1#5", '#', {0x3FFF, 0xC000000000000000ULL}, "a separator no locale uses"},
    };
    for (const AcceptedCase& c : cases) {
        EXPECT_EQ(Converted(c.text, c.separator), c.expected) << '"' << c.text << "\" " << c.why;
    }
}

TEST_F(CoefficientTextTest, ExponentDigitsStopAt500) {
    EXPECT_EQ(Converted("1e500", '.'), BitsOf(ScaleByPowerOfTen(FromInt64(1), 500)));
    EXPECT_EQ(Converted("1e0500", '.'), BitsOf(ScaleByPowerOfTen(FromInt64(1), 500)));
    EXPECT_EQ(Converted("1e999", '.'), BitsOf(ScaleByPowerOfTen(FromInt64(1), 999)));
    EXPECT_EQ(Converted("5e-499", '.'), BitsOf(ScaleByPowerOfTen(FromInt64(5), -499)));
    for (const char* text : {"1e5000", "1e-5000", "1e5001", "1e-50000"}) EXPECT_TRUE(Rejected(text, '.')) << text;
}

TEST_F(CoefficientTextTest, RejectedTexts) {
    const std::vector<std::pair<std::string, char>> cases = {
        {"", '.'},       {"-", '.'},    {"+", '.'},      {"E5", '.'},   {"--5", '.'},     {"+-5", '.'},
        {"- 1", '.'},    {"1 2", '.'},  {"1 e5", '.'},   {"\t1", '.'},  {"1\t", '.'},     {"1.5", ','},
        {"1,5", '.'},    {"1,000", '.'}, {"1.2.3", '.'}, {"0x10", '.'}, {"1e5e5", '.'},   {"inf", '.'},
        {"1e4933", '.'}, {"1e4999", '.'}, {"  1,5 x", ','}, {std::string("1\0", 2), '.'}, {"١", '.'},
    };
    for (const auto& [text, separator] : cases) EXPECT_TRUE(Rejected(text, separator)) << '"' << text << '"';
}

// A separator is allowed exactly when the syntax gives its byte no meaning
// of its own: an allowed byte reads as the separator and is rejected
// elsewhere; a refused visible byte already makes "b5" or "1b5" a number.
TEST_F(CoefficientTextTest, AllowedSeparatorsAreTheBytesTheSyntaxDoesNotUse) {
    for (unsigned value = 0; value < 256; ++value) {
        const char b = static_cast<char>(value);
        const std::string inside = std::string("1") + b + "5";
        const std::string leading = std::string(1, b) + "5";
        const bool usedBySyntax = !Rejected(leading, '.') || !Rejected(inside, '.');
        if (IsAllowedSeparator(static_cast<unsigned char>(value))) {
            EXPECT_EQ(Converted(inside, b), Converted("1.5", '.')) << value;
            EXPECT_EQ(usedBySyntax, b == '.') << value;
        } else if (value > 0x20 && value < 0x7F) {
            EXPECT_TRUE(usedBySyntax) << value << " is refused though the syntax does not use it";
        }
    }
}

TEST_F(CoefficientTextTest, LongTexts) {
    // n = -5121 is beyond the scaling bound: +0.
    EXPECT_EQ(Converted("0," + std::string(5120, '0') + "1", ','), (Bits{0, 0}));
    // The digits are accumulated before any scaling: 10^5200 overflows.
    EXPECT_TRUE(Rejected("1," + std::string(5200, '0'), ','));
    // 4934 significant digits never fit, whatever the exponent.
    EXPECT_TRUE(Rejected("1" + std::string(4933, '0') + "e-4999", '.'));
    EXPECT_FALSE(Rejected("1" + std::string(4931, '0') + "e-4999", '.'));
    // A megabyte of zeros is just zero; one more byte at its end is read too.
    const std::string zeros(1 << 20, '0');
    EXPECT_EQ(Converted(zeros, '.'), (Bits{0, 0}));
    EXPECT_TRUE(Rejected(zeros + "x", '.'));
}

TEST_F(CoefficientTextTest, AByteNextToTheDigitsIsNotTakenForOne) {
    // Long mantissas are read eight bytes at a time: a byte just outside
    // "0".."9" (or one with the top bit set) is found at every place in the
    // integer digits and the fraction digits, inside the first 19 digits
    // and after them.
    const std::string digits = "123456789012345678901234567890";
    for (const char stray : {'/', ':', '?', '\xB5', '\0'}) {
        for (std::size_t place = 0; place < digits.size(); ++place) {
            for (const std::string& mantissa : {digits, digits.substr(0, 5) + "." + digits.substr(5)}) {
                const std::size_t at = place < 5 || mantissa.size() == digits.size() ? place : place + 1;
                std::string text = mantissa;
                text[at] = stray;
                EXPECT_TRUE(Rejected(text, '.')) << "byte " << static_cast<int>(stray) << " at " << at << " of " << mantissa;
            }
        }
    }
}

// The one-rounding-per-step definition, written out directly.
Extended ReferenceConversion(const std::string& digits, int fractionDigits, int exponent) {
    const ScopedControlWord mode(kArithmeticModeControlWord);
    Extended v;
    for (const char ch : digits) v = Add(Mul(v, FromInt64(10)), FromInt64(ch - '0'));
    return ScaleByPowerOfTen(v, exponent - fractionDigits);
}

TEST_F(CoefficientTextTest, TheIntegerShortcutChangesNoBit) {
    std::mt19937_64 random(20261222);
    for (int i = 0; i < 20000; ++i) {
        const int length = 1 + static_cast<int>(random() % 40);
        std::string digits;
        for (int k = 0; k < length; ++k) digits += static_cast<char>('0' + random() % 10);
        const int fraction = static_cast<int>(random() % static_cast<unsigned>(length + 1));
        const int exponent = static_cast<int>(random() % 700) - 350;
        const std::string text = digits.substr(0, digits.size() - static_cast<std::size_t>(fraction)) + "," +
                                 digits.substr(digits.size() - static_cast<std::size_t>(fraction)) + "e" +
                                 std::to_string(exponent);
        ASSERT_EQ(Converted(text, ','), BitsOf(ReferenceConversion(digits, fraction, exponent)))
            << text;
    }
}

TEST_F(CoefficientTextTest, TheCallersControlWordComesBackAndTheStatusIsClear) {
    constexpr std::uint16_t kCallers = 0x0C7F;  // round towards zero, 24-bit precision
    const auto leaveConditionsBehind = [] { (void)Div(FromInt64(1), FromInt64(0)); };
    // Inexact in the digits, overflow, a syntax error, a denormal result, and
    // texts of the integer path: each returns with a clear status, even after
    // the caller left a condition pending.
    for (const char* text : {"0,1", "123456789012345678901234567890", "1e4933", "x", "1e-4940", "1e300", "-0,00025"}) {
        SetControlWord(kCallers);
        leaveConditionsBehind();
        (void)CoefficientTextToNumber(text, ',');
        EXPECT_EQ(ControlWord(), kCallers) << text;
        EXPECT_EQ(Status(), 0u) << text;
    }
    // Under the caller's truncating, 24-bit mode the result is still the
    // nearest 64-bit value.
    SetControlWord(kCallers);
    EXPECT_EQ(Converted("0,1", ','), (Bits{0x3FFB, 0xCCCCCCCCCCCCCCCDULL}));
}

}  // namespace
}  // namespace roots
