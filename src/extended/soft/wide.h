// 128-bit integers from 64-bit halves (no compiler extension), and the full
// product of two 64-bit integers and the quotient of a 128-bit one by a 64-bit
// one. Internal to the software unit; here so that the inline multiplication
// and division in float80.h have them too.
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


inline bool LessThan(U128 a, U128 b) { return a.high < b.high || (a.high == b.high && a.low < b.low); }

inline U128 Subtract(U128 a, U128 b) {
    return {a.high - b.high - (a.low < b.low ? 1u : 0u), a.low - b.low};
}

// floor(n / d) and n mod d for n < d · 2^64 (n.high < d) and d with bit 63
// set: two 32-bit quotient digits, each estimated from d's top half and
// corrected (Knuth's algorithm D: the estimate is at most 2 too large).
struct Quotient {
    std::uint64_t quotient;
    std::uint64_t remainder;
};

inline std::uint64_t QuotientDigit(std::uint64_t top, std::uint64_t nextDigit, std::uint64_t d, std::uint64_t& remainder) {
    std::uint64_t q = top / (d >> 32);
    if (q > 0xFFFFFFFFu) q = 0xFFFFFFFFu;
    const U128 partial{top >> 32, (top << 32) | nextDigit};
    U128 product = Multiply64(q, d);
    while (LessThan(partial, product)) {
        --q;
        product = Subtract(product, {0, d});
    }
    remainder = Subtract(partial, product).low;
    return q;
}

inline Quotient Divide128By64(U128 n, std::uint64_t d) {
    std::uint64_t remainder = 0;
    const std::uint64_t high = QuotientDigit(n.high, n.low >> 32, d, remainder);
    const std::uint64_t low = QuotientDigit(remainder, n.low & 0xFFFFFFFFu, d, remainder);
    return {(high << 32) | low, remainder};
}

}  // namespace roots::soft::detail
