// 128-bit integers from 64-bit halves (no compiler extension), and the full
// product of two 64-bit integers. Internal to the software unit; here so that
// the inline multiplication in float80.h has them too.
//   Multiply64(2^63, 6) -> {3, 0}
#pragma once

#include <cstdint>

namespace roots::soft::detail {

struct U128 {
    std::uint64_t high;
    std::uint64_t low;
};

inline U128 Multiply64(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32;
    const std::uint64_t b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xFFFFFFFFu)};
}

}  // namespace roots::soft::detail
