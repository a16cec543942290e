// The power tables and the scaling through them.
#include "numtext/power_of_ten.h"

#include "solver/arithmetic_mode.h"
#include "support/arithmetic_mode_fixture.h"
#include "support/extended_bits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace roots {
namespace {

using testing::Bits;
using testing::BitsOf;

// 10^k as a big integer (32-bit limbs, least significant first), rounded to
// the nearest 64-bit significand with ties to even.
Bits NearestExtendedPowerOfTen(int k) {
    // The power is built exactly, so the only rounding is the single one at the end.
    std::vector<std::uint32_t> limbs{1};
    for (int i = 0; i < k; ++i) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs) {
            const std::uint64_t product = std::uint64_t{limb} * 10 + carry;
            limb = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        // A carry is at most 9 and is stored only when non-zero, so the highest limb is never 0
        // and the search for the top bit ends inside it.
        if (carry != 0) limbs.push_back(static_cast<std::uint32_t>(carry));
    }
    const auto bit = [&](int index) { return (limbs[static_cast<std::size_t>(index / 32)] >> (index % 32)) & 1u; };
    int top = static_cast<int>(limbs.size()) * 32 - 1;
    while (!bit(top)) --top;

    std::uint64_t significand = 0;
    // Bits below index 0 read as 0, which left-aligns small powers: 10 is binary 1010, top is 3,
    // and the significand becomes 0xA000000000000000.
    for (int i = 0; i < 64; ++i) significand = (significand << 1) | (top - i >= 0 ? bit(top - i) : 0);
    int exponent = top;
    // The first bit that no longer fits. It is negative while the power has at most 64 bits, as
    // for 10^19 with top 63, and then nothing is rounded.
    const int roundIndex = top - 64;
    if (roundIndex >= 0 && bit(roundIndex)) {
        bool sticky = false;
        for (int i = 0; i < roundIndex && !sticky; ++i) sticky = bit(i) != 0;
        // With no lower bit set this is an exact tie, which goes up only from an odd significand.
        if (sticky || (significand & 1)) {
            // A significand of all ones wraps to 0; the rounded value is then the next power of
            // two.
            if (++significand == 0) {
                significand = 0x8000000000000000ULL;
                ++exponent;
            }
        }
    }
    return {static_cast<std::uint16_t>(16383 + exponent), significand};
}

Bits Entry(const PowerOfTenBits& p) { return {p.exponentField, p.significand}; }

TEST(PowerOfTenTables, EveryEntryIsTheNearestExtended) {
    for (int i = 0; i < 32; ++i) EXPECT_EQ(Entry(kFinePowers[i]), NearestExtendedPowerOfTen(i)) << "1e" << i;
    for (int j = 1; j <= 15; ++j)
        EXPECT_EQ(Entry(kMiddlePowers[j - 1]), NearestExtendedPowerOfTen(32 * j)) << "1e" << 32 * j;
    for (int k = 1; k <= 9; ++k)
        EXPECT_EQ(Entry(kCoarsePowers[k - 1]), NearestExtendedPowerOfTen(512 * k)) << "1e" << 512 * k;
}

TEST(PowerOfTenTables, KnownEntries) {
    // 10^28 is the first power whose odd part, 5^28, needs more than 64 bits, so this entry is a
    // rounded one.
    EXPECT_EQ(Entry(kFinePowers[28]), (Bits{0x405C, 0x813F3978F8940984ULL}));
    EXPECT_EQ(Entry(kMiddlePowers[14]), (Bits{0x4639, 0xB83ED8DC0795A262ULL}));
    EXPECT_EQ(Entry(kCoarsePowers[8]), (Bits{0x7BCA, 0xAE3511626ED559F0ULL}));
}

using ScaleByPowerOfTenTest = testing::ArithmeticModeTest;

TEST_F(ScaleByPowerOfTenTest, StepsAreRoundedSeparatelyInTableOrder) {
    const Extended twelve = FromInt64(12);
    // 10^12 * ext(10^288) is one unit below the nearest extended to 10^300.
    EXPECT_EQ(BitsOf(ScaleByPowerOfTen(FromInt64(1000000000000), 288)), (Bits{0x43E3, 0xBF21E44003ACDD2CULL}));
    // Dividing: the same entries, each a separate rounded division.
    const Extended tiny = ScaleByPowerOfTen(twelve, -4000);
    // 4000 = 0 + 13·32 + 7·512, so the divisors are 10^0, 10^416 and 10^3584. The order matters
    // because each quotient is rounded.
    Extended stepwise = Div(twelve, FromFields(Entry(kFinePowers[4000 % 32])));
    stepwise = Div(stepwise, FromFields(Entry(kMiddlePowers[(4000 / 32) % 16 - 1])));
    stepwise = Div(stepwise, FromFields(Entry(kCoarsePowers[4000 / 512 - 1])));
    EXPECT_EQ(BitsOf(tiny), BitsOf(stepwise));
    EXPECT_EQ(BitsOf(ScaleByPowerOfTen(twelve, 0)), BitsOf(twelve));
}

TEST_F(ScaleByPowerOfTenTest, TheBoundsGiveFixedResultsWithoutConditions) {
    ClearStatus();
    // At the bounds the value is ignored: even 0 gives infinity, and -3 gives a zero without its
    // sign.
    EXPECT_EQ(BitsOf(ScaleByPowerOfTen(FromInt64(0), 5120)), (Bits{0x7FFF, 0x8000000000000000ULL}));
    EXPECT_EQ(BitsOf(ScaleByPowerOfTen(FromInt64(-3), -5120)), (Bits{0, 0}));
    EXPECT_EQ(Status(), 0u);
    // 10^5119 is still reachable: 9 coarse, 15 middle and 31 fine.
    EXPECT_EQ(BitsOf(ScaleByPowerOfTen(FromInt64(1), 5119)), (Bits{0x7FFF, 0x8000000000000000ULL}));
    // Here the infinity comes from a real multiplication beyond the extended range, so the
    // condition is raised, unlike at 5120.
    EXPECT_TRUE(Status() & fp::kOverflow);
    ClearStatus();
    // Once the first scaling has reached zero, multiplying by finite powers cannot bring the 1
    // back.
    const Extended back = ScaleByPowerOfTen(ScaleByPowerOfTen(FromInt64(1), -5119), 5119);
    EXPECT_EQ(back.SignAndExponent() & 0x7FFF, 0) << "10^-5119 underflows to zero";
}

}  // namespace
}  // namespace roots
