// The conversion's integer path against the unit, which is its reference:
// first each rounding operation on its own, then whole texts, more than 10^7
// of them in optimised builds, in families that each aim at one way a
// rounding or a fallback can go.
#include "extended/integer_rounding.h"
#include "numtext/decimal_digits.h"
#include "numtext/coefficient_text.h"
#include "numtext/power_of_ten.h"
#include "support/extended_bits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#ifndef ROOTS_FAST_PATH_TEXTS
#define ROOTS_FAST_PATH_TEXTS 10000000
#endif

namespace roots {
namespace {

#ifdef __SIZEOF_INT128__


using testing::Bits;
using testing::BitsOf;

// The conversion's own control word: all conditions masked, 64-bit
// significand, round to nearest even.
constexpr std::uint16_t kConversionControlWord = 0x137F;

__extension__ typedef unsigned __int128 U128;

Extended ToExtended(NormalExtended v) {
    return Extended::FromBits(static_cast<std::uint16_t>(v.exponent + 16383), v.significand);
}

NormalExtended FromExtended(Extended v) {
    return {v.Significand(), static_cast<std::int32_t>(v.SignAndExponent() & 0x7FFF) - 16383};
}

std::uint64_t InverseModulo2To64(std::uint64_t odd) {
    std::uint64_t x = odd;  // right to 3 bits; each step doubles the bits
    for (int i = 0; i < 5; ++i) x *= 2 - odd * x;
    return x;
}

// A significand m with m × factor exactly halfway between two 64-bit
// significands, or 0 when the random choice found none.
std::uint64_t TieWith(std::uint64_t factor, std::mt19937_64& random) {
    const int zeros = std::countr_zero(factor);
    const std::uint64_t oddPart = factor >> zeros;
    for (const int shift : {63, 64}) {
        // m × oddPart ≡ 2^(shift−1−zeros) modulo 2^(shift−zeros).
        const int bits = shift - zeros;
        const std::uint64_t mask = bits >= 64 ? ~0ULL : (1ULL << bits) - 1;
        const std::uint64_t residue = ((1ULL << (shift - 1 - zeros)) * InverseModulo2To64(oddPart)) & mask;
        for (int attempt = 0; attempt < 8; ++attempt) {
            const std::uint64_t m = residue | (random() & ~mask) | (bits >= 64 ? 0 : 0x8000000000000000ULL);
            if (m < 0x8000000000000000ULL) continue;
            const U128 product = static_cast<U128>(m) * factor;
            const int length = (product >> 127) != 0 ? 128 : 127;
            if (length - 64 == shift) return m;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Each rounding step against the unit's operation

class IntegerRoundingTest : public ::testing::Test {
protected:
    ScopedControlWord mode_{kConversionControlWord};
    std::mt19937_64 random_{20261222};

    std::uint64_t Significand() { return random_() | 0x8000000000000000ULL; }
    std::int32_t SmallExponent() { return static_cast<std::int32_t>(random_() % 200) - 100; }
};

TEST_F(IntegerRoundingTest, MultiplyRoundsAsTheUnitDoes) {
    // Random pairs, pairs whose product is an exact tie, and pairs whose
    // product lies just below a power of two, so that rounding up carries
    // out of the significand.
    int ties = 0;
    for (int i = 0; i < 300000; ++i) {
        const NormalExtended a{Significand(), SmallExponent()};
        NormalExtended b{Significand(), SmallExponent()};
        switch (i % 3) {
            case 1:
                if (const std::uint64_t m = TieWith(a.significand, random_); m != 0) {
                    b.significand = m;
                    ++ties;
                }
                break;
            case 2: {
                const U128 top = ~static_cast<U128>(0);
                b.significand = static_cast<std::uint64_t>(top / a.significand - random_() % 3);
                if (b.significand < 0x8000000000000000ULL) b.significand = a.significand;
                break;
            }
            default: break;
        }
        const Bits expected = BitsOf(Mul(ToExtended(a), ToExtended(b)));
        ASSERT_EQ(BitsOf(ToExtended(integer_rounding::Multiply(a, b))), expected)
            << std::hex << a.significand << " x " << b.significand;
    }
    EXPECT_GT(ties, 50000);  // the construction works, so ties were compared
}

TEST_F(IntegerRoundingTest, DivideRoundsAsTheUnitDoes) {
    // Random pairs and pairs of nearly equal significands, whose quotient is
    // just below 1 or 2 and whose rounding may carry.
    for (int i = 0; i < 300000; ++i) {
        const NormalExtended b{Significand(), SmallExponent()};
        NormalExtended a{Significand(), SmallExponent()};
        if (i % 2 == 1) {
            const std::uint64_t delta = random_() % 4;
            a.significand = b.significand - std::min<std::uint64_t>(delta, b.significand - 0x8000000000000000ULL);
        }
        const Bits expected = BitsOf(Div(ToExtended(a), ToExtended(b)));
        ASSERT_EQ(BitsOf(ToExtended(integer_rounding::Divide(a, b))), expected)
            << std::hex << a.significand << " / " << b.significand;
    }
    // Exact quotients: the integer path must not round them at all.
    const NormalExtended fifteen = FromExtended(FromInt64(15));
    EXPECT_EQ(BitsOf(ToExtended(integer_rounding::Divide(fifteen, FromExtended(FromInt64(10))))),
              (Bits{0x3FFF, 0xC000000000000000ULL}));
}

TEST_F(IntegerRoundingTest, MultiplyByTenAddRoundsAsTheUnitDoes) {
    // Integers from 2^60 up, where the unit's steps start rounding: near
    // 2^64 the digit is added exactly, from 2^68 it is below half a unit,
    // and between those it can make a tie of its own.
    const Extended ten = FromInt64(10);
    for (int i = 0; i < 300000; ++i) {
        const auto exponent = static_cast<std::int32_t>(60 + random_() % 12);
        const std::uint64_t significand =
            i % 4 == 0 ? ~(random_() % 16) : Significand() & ~((1ULL << (63 - std::min(exponent, 63))) - 1);
        const NormalExtended v{significand | 0x8000000000000000ULL, exponent};
        const auto digit = static_cast<unsigned>(random_() % 10);
        const Bits expected =
            BitsOf(Add(Mul(ToExtended(v), ten), FromInt64(static_cast<std::int64_t>(digit))));
        ASSERT_EQ(BitsOf(ToExtended(integer_rounding::MultiplyByTenAdd(v, digit))), expected)
            << std::hex << v.significand << " 2^" << std::dec << v.exponent << " digit " << digit;
    }
}

TEST_F(IntegerRoundingTest, TimesTenRoundsAsTheUnitDoes) {
    // Every residue modulo 16 (which decides the rounding) on each side of
    // 0.8 × 2^64, where 10 × the significand reaches 68 bits, and next to
    // the ends of the significand's range; then random significands.
    const Extended ten = FromInt64(10);
    const std::uint64_t centres[] = {0x8000000000000000ULL, 0xCCCCCCCCCCCCCCCDULL, 0xFFFFFFFFFFFFFFFFULL};
    std::vector<std::uint64_t> significands;
    for (const std::uint64_t centre : centres) {
        for (std::uint64_t delta = 0; delta < 40; ++delta) {
            significands.push_back(centre + delta);  // wraps to below 2^63 past all ones: dropped below
            significands.push_back(centre - delta);
        }
    }
    for (int i = 0; i < 300000; ++i) significands.push_back(Significand());
    for (const std::uint64_t significand : significands) {
        if (significand < 0x8000000000000000ULL) continue;
        const NormalExtended v{significand, SmallExponent()};
        const Bits expected = BitsOf(Mul(ToExtended(v), ten));
        ASSERT_EQ(BitsOf(ToExtended(integer_rounding::TimesTen(v))), expected)
            << std::hex << v.significand << " 2^" << std::dec << v.exponent;
    }
}

// ---------------------------------------------------------------------------
// Whole texts: the conversion (integer path, unit where it falls back)
// against the unit alone

struct Converted {
    bool accepted = false;
    Bits bits{};
    friend bool operator==(const Converted&, const Converted&) = default;
};

template <typename Conversion>
Converted Convert(Conversion conversion, const std::string& text) {
    const std::optional<Extended> v = conversion(text);
    if (!v) return {false, {}};
    return {true, BitsOf(*v)};
}

// Writes the decimal digits of a big integer given as 32-bit words, least
// significant first.
std::string Decimal(std::vector<std::uint32_t> words) {
    std::string digits;
    while (!words.empty()) {
        std::uint64_t remainder = 0;
        for (std::size_t i = words.size(); i-- > 0;) {
            const std::uint64_t current = (remainder << 32) | words[i];
            words[i] = static_cast<std::uint32_t>(current / 10);
            remainder = current % 10;
        }
        digits += static_cast<char>('0' + remainder);
        while (!words.empty() && words.back() == 0) words.pop_back();
    }
    std::reverse(digits.begin(), digits.end());
    return digits.empty() ? "0" : digits;
}

enum class Family {
    kTypical,        // short texts as people type them
    kLongMantissas,  // 19 to 45 digits: the rounded steps of the accumulation
    kAnyExponent,    // the whole exponent range: both ends of it, all three tables
    kRangeEnds,      // results next to the largest and the smallest normal values
    kTies,           // products that are exact ties, through each table
    kCarries,        // integers just off a power of two: rounding carries out
};

class TextSource {
public:
    TextSource(Family family, std::uint64_t seed) : family_(family), random_(seed) {}

    std::string Next() {
        switch (family_) {
            case Family::kTypical: return Typical();
            case Family::kLongMantissas: return Mantissa(19 + Below(27)) + Exponent(-350, 350);
            case Family::kAnyExponent: return Mantissa(1 + Below(22)) + Exponent(-4999, 4999);
            case Family::kRangeEnds: return RangeEnd();
            case Family::kTies: return Tie();
            case Family::kCarries: return Carry();
        }
        return {};
    }

private:
    unsigned Below(unsigned n) { return static_cast<unsigned>(random_() % n); }
    int Between(int low, int high) { return low + static_cast<int>(Below(static_cast<unsigned>(high - low + 1))); }

    std::string Sign() {
        const unsigned pick = Below(4);
        return pick == 0 ? "-" : pick == 1 ? "+" : "";
    }

    std::string Digits(unsigned count) {
        std::string digits;
        for (unsigned i = 0; i < count; ++i) digits += static_cast<char>('0' + Below(10));
        return digits;
    }

    // count digits with the separator at a random place, or none; now and
    // then after leading zeros, which keep the integer exact for longer.
    std::string Mantissa(unsigned count) {
        std::string digits = (Below(4) == 0 ? std::string(Below(40), '0') : "") + Digits(count);
        count = static_cast<unsigned>(digits.size());
        const unsigned place = Below(count + 2);
        if (place <= count) digits.insert(place, 1, '.');
        return Sign() + digits;
    }

    std::string Exponent(int low, int high) { return (Below(2) == 0 ? "e" : "E") + std::to_string(Between(low, high)); }

    std::string Typical() {
        std::string text = Sign() + Digits(Below(9)) + (Below(3) != 0 ? "." + Digits(Below(10)) : "");
        if (text.find_first_of("0123456789") == std::string::npos && text.find('.') == std::string::npos) text += "0";
        if (Below(4) == 0) text += Exponent(-40, 40);
        return Below(8) == 0 ? "  " + text + " " : text;
    }

    std::string RangeEnd() {
        const unsigned count = 1 + Below(20);
        // 10^4932 is near the largest value, 10^-4931 near the smallest normal
        // and 10^-4951 near the smallest denormal.
        const int scale = Below(2) == 0 ? Between(4920, 4935) : Between(-4955, -4925);
        return Sign() + Digits(count) + "e" + std::to_string(scale - static_cast<int>(count) + 1);
    }

    std::string Tie() {
        const unsigned pick = Below(3);
        int n = 0;
        if (pick == 0) n = Between(1, 31);
        if (pick == 1) n = 32 * Between(1, 15);
        if (pick == 2) n = 512 * Between(1, 9);
        std::uint64_t last = 0;  // the entry of the last step
        ForEachPowerOfTenFactor(n, [&last](NormalExtended factor, bool) {
            last = factor.significand;
            return true;
        });
        std::uint64_t m = TieWith(last, random_);
        if (m == 0) m = random_() | 0x8000000000000000ULL;
        // The tie itself, or one unit either side of it.
        m += static_cast<std::uint64_t>(Between(-1, 1) * (Below(2) == 0));
        return Sign() + std::to_string(m) + "e" + std::to_string(n);
    }

    std::string Carry() {
        // 2^k − δ or 2^k + δ with δ small against 2^k, as decimal digits.
        const unsigned k = 64 + Below(240);
        std::vector<std::uint32_t> words(k / 32 + 1, 0);
        words[k / 32] = 1u << (k % 32);
        const std::uint64_t delta = random_() >> Below(64);
        if (Below(2) == 0) {
            std::uint64_t borrow = delta;
            for (std::size_t i = 0; borrow != 0 && i < words.size(); ++i) {
                const std::uint64_t take = borrow & 0xFFFFFFFFu;
                const bool under = words[i] < take;
                words[i] = static_cast<std::uint32_t>(words[i] - take);
                borrow = (borrow >> 32) + (under ? 1 : 0);
            }
        } else {
            std::uint64_t carry = delta;
            for (std::size_t i = 0; carry != 0 && i < words.size(); ++i) {
                const std::uint64_t sum = words[i] + (carry & 0xFFFFFFFFu);
                words[i] = static_cast<std::uint32_t>(sum);
                carry = (carry >> 32) + (sum >> 32);
            }
        }
        while (!words.empty() && words.back() == 0) words.pop_back();
        return Sign() + Decimal(words) + (Below(2) == 0 ? "" : Exponent(-60, 60));
    }

    Family family_;
    std::mt19937_64 random_;
};

struct FamilyCase {
    Family family;
    const char* name;
    int share;  // of the texts, in hundredths
    friend void PrintTo(const FamilyCase& c, std::ostream* os) { *os << c.name; }
};

class FastPathSweep : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(FastPathSweep, ConversionMatchesTheUnitBitForBit) {
    const FamilyCase& c = GetParam();
    const auto texts = static_cast<std::uint64_t>(ROOTS_FAST_PATH_TEXTS) * static_cast<std::uint64_t>(c.share) / 100;
    TextSource source(c.family, 0x5EED0000u + static_cast<std::uint64_t>(c.family));
    const auto viaPath = [](const std::string& text) { return CoefficientTextToNumber(text, '.'); };
    const auto viaUnit = [](const std::string& text) { return detail::CoefficientTextToNumberByUnit(text, '.'); };
    std::uint64_t mismatches = 0;
    for (std::uint64_t i = 0; i < texts; ++i) {
        const std::string text = source.Next();
        const Converted path = Convert(viaPath, text);
        const Converted unit = Convert(viaUnit, text);
        if (path != unit && ++mismatches <= 10) {
            ADD_FAILURE() << "text '" << text << "' (case " << i << "): integer path "
                          << (path.accepted ? "" : "rejects ") << path.bits << ", unit "
                          << (unit.accepted ? "" : "rejects ") << unit.bits;
        }
    }
    std::printf("[fast path] %s: %llu texts, %llu mismatches\n", c.name, static_cast<unsigned long long>(texts),
                static_cast<unsigned long long>(mismatches));
    EXPECT_EQ(mismatches, 0u);
}

INSTANTIATE_TEST_SUITE_P(Families, FastPathSweep,
                         ::testing::Values(FamilyCase{Family::kTypical, "typical", 30},
                                           FamilyCase{Family::kLongMantissas, "long mantissas", 20},
                                           FamilyCase{Family::kAnyExponent, "any exponent", 15},
                                           FamilyCase{Family::kRangeEnds, "range ends", 10},
                                           FamilyCase{Family::kTies, "ties", 15},
                                           FamilyCase{Family::kCarries, "carries", 10}),
                         [](const ::testing::TestParamInfo<FamilyCase>& param) {
                             std::string name = param.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST(FastPathEdges, TextsAtTheEdgesOfTheIntegerPath) {
    // Beyond the integer path: denormal results, overflow in the digits or in
    // the scaling, the scaling bound, and zeros on both sides of it. At its
    // edge: zeros longer than the 19 digits that always fit, and digits after
    // them.
    const std::string manyZeros(5120, '0');
    const std::string texts[] = {
        "1e-4940", "1e-4951", "1e-4932", "3.6451995318824746e-4951", "1e4932", "1e4933", "1.18973149535723176e4932",
        "0." + manyZeros + "1",          // n = −5121: +0
        "0." + manyZeros.substr(1) + "1",  // n = −5120: +0 as well
        "-0." + manyZeros + "1",         // −0
        "1" + std::string(5200, '0'),    // the digits themselves overflow
        "1" + std::string(4930, '0') + "e-4930",
        "0e4999", "-0e-4999", "0." + manyZeros,
        std::string(25, '0'), "-" + std::string(30, '0') + "." + std::string(30, '0') + "e5",
        std::string(25, '0') + "18446744073709551615", std::string(25, '0') + "18446744073709551616",
    };
    for (const std::string& text : texts) {
        const Converted path = Convert([](const std::string& t) { return CoefficientTextToNumber(t, '.'); }, text);
        const Converted unit =
            Convert([](const std::string& t) { return detail::CoefficientTextToNumberByUnit(t, '.'); }, text);
        EXPECT_EQ(path, unit) << text.substr(0, 40) << " (" << text.size() << " bytes)";
    }
}

#else

TEST(FastPath, NeedsIntegersOf128Bits) { GTEST_SKIP() << "no 128-bit integers: every text goes through the unit"; }

#endif  // __SIZEOF_INT128__

}  // namespace
}  // namespace roots
