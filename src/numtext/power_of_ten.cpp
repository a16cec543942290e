#include "numtext/power_of_ten.h"

#include <array>
#include <cstddef>

namespace roots {
namespace {

template <std::size_t N>
std::array<Extended, N> Unpack(const PowerOfTenBits (&bits)[N]) {
    std::array<Extended, N> values;
    for (std::size_t i = 0; i < N; ++i) values[i] = Extended::FromBits(bits[i].exponentField, bits[i].significand);
    return values;
}

const std::array<Extended, 32> kFine = Unpack(kFinePowers);
const std::array<Extended, 15> kMiddle = Unpack(kMiddlePowers);  // kMiddle[j - 1] = 10^(32 j)
const std::array<Extended, 9> kCoarse = Unpack(kCoarsePowers);   // kCoarse[k - 1] = 10^(512 k)

}  // namespace

Extended ScaleByPowerOfTen(Extended v, std::int32_t n) {
    if (n == 0) return v;
    if (n >= kScalingBound) return Extended::FromBits(0x7FFF, 0x8000000000000000ULL);
    if (n <= -kScalingBound) return Extended();

    const bool up = n > 0;
    const auto m = static_cast<std::uint32_t>(up ? n : -n);
    const auto step = [up](Extended x, Extended power) { return up ? Mul(x, power) : Div(x, power); };

    v = step(v, kFine[m % 32]);
    if (const std::uint32_t j = (m / 32) % 16; j != 0) v = step(v, kMiddle[j - 1]);
    if (const std::uint32_t k = m / 512; k != 0) v = step(v, kCoarse[k - 1]);
    return v;
}

}  // namespace roots
