// Extended values in tests are compared by their fields, never through a
// double, and printed as "sign+exponent field:significand" in hexadecimal.
#pragma once

#include "extended/extended.h"

#include <cstdint>
#include <cstring>
#include <ostream>

namespace roots::testing {

struct Bits {
    std::uint16_t signAndExponent;
    std::uint64_t significand;

    friend bool operator==(const Bits&, const Bits&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Bits& b) {
        const auto flags = os.flags();
        os << std::hex << std::uppercase << "0x" << b.signAndExponent << ":0x" << b.significand;
        os.flags(flags);
        return os;
    }
};

inline Bits BitsOf(Extended x) { return {x.SignAndExponent(), x.Significand()}; }
inline Extended FromFields(Bits b) { return Extended::FromBits(b.signAndExponent, b.significand); }

inline std::uint64_t BitsOfDouble(double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

inline double DoubleFromBits(std::uint64_t u) {
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}

}  // namespace roots::testing
