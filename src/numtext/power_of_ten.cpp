/*
 * Turns the constant bit patterns into the extended values that ScaleByPowerOfTen multiplies and
 * divides by.
 */
#include "numtext/power_of_ten.h"

#include <cstddef>

namespace roots::detail {
namespace {

// N is deduced, so a bit table of another length fails to compile.
template <std::size_t N>
std::array<Extended, N> Unpack(const PowerOfTenBits (&bits)[N]) {
    std::array<Extended, N> values;
    for (std::size_t i = 0; i < N; ++i) values[i] = Extended::FromBits(bits[i].exponentField, bits[i].significand);
    return values;
}

}  // namespace

const std::array<Extended, 32> kFineTable = Unpack(kFinePowers);
const std::array<Extended, 15> kMiddleTable = Unpack(kMiddlePowers);
const std::array<Extended, 9> kCoarseTable = Unpack(kCoarsePowers);

}  // namespace roots::detail
