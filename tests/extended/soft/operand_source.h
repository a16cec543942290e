// Operands for the differential test: random values weighted towards the
// places where a rounding or a condition changes: zeros, denormals and
// pseudo-denormals, the smallest and largest normals, the edges of the double
// and 64-bit integer ranges, significands that end in exact halves or just
// off them, NaNs, infinities and the encodings the x87 rejects.
#pragma once

#include "extended/soft/float80.h"

#include <cstdint>
#include <random>

namespace roots::soft::testing {

class OperandSource {
public:
    explicit OperandSource(std::uint64_t seed) : random_(seed) {}

    // Any operand.
    Float80 Next() {
        const unsigned pick = Below(100);
        if (pick < 12) return Edge();
        if (pick < 17) return Special();
        if (pick < 25) return Denormal();
        if (pick < 45) return Normal(Exponent(1, 0x7FFE));
        if (pick < 80) return Normal(Exponent(kBias - 70, kBias + 70));
        if (pick < 88) return Normal(Exponent(kDoubleMin - 64, kDoubleMin + 4));
        if (pick < 92) return Normal(Exponent(kDoubleMax - 3, kDoubleMax + 2));
        if (pick < 96) return Normal(Exponent(1, 70));
        return Normal(Exponent(0x7FFE - 70, 0x7FFE));
    }

    // A second operand: often of nearly the same magnitude as the first, so
    // that sums cancel or align on the rounding position.
    Float80 NextPartner(Float80 first) {
        const std::int32_t e = first.signAndExponent & 0x7FFF;
        if (Below(100) < 40 && e > 0 && e < 0x7FFF) {
            const std::int32_t delta = static_cast<std::int32_t>(Below(141)) - 70;
            const std::int32_t partner = e + delta;
            if (partner >= 1 && partner <= 0x7FFE) {
                if (Below(4) == 0) return {static_cast<std::uint16_t>(partner | RandomSign()), first.significand};
                return Normal(partner);
            }
        }
        return Next();
    }

    // A significand of at most `bits` significant bits (products and squares
    // of such values are exact, and land on or next to halves).
    Float80 Short(unsigned bits) {
        const std::uint64_t top = Bits64() | kIntegerBit;
        const std::uint64_t mask = bits >= 64 ? ~std::uint64_t{0} : ~((std::uint64_t{1} << (64 - bits)) - 1);
        return {static_cast<std::uint16_t>(Exponent(kBias - 40, kBias + 40) | RandomSign()), top & mask};
    }

    std::uint64_t Bits64() { return random_(); }
    unsigned Below(unsigned n) { return static_cast<unsigned>(random_() % n); }

private:
    static constexpr std::uint64_t kIntegerBit = 0x8000000000000000ULL;
    static constexpr std::int32_t kBias = 16383;
    static constexpr std::int32_t kDoubleMin = kBias - 1022;  // smallest normal double
    static constexpr std::int32_t kDoubleMax = kBias + 1023;  // largest double's exponent

    std::uint16_t RandomSign() { return (random_() & 1) != 0 ? 0x8000 : 0; }

    std::int32_t Exponent(std::int32_t low, std::int32_t high) {
        return low + static_cast<std::int32_t>(Below(static_cast<unsigned>(high - low + 1)));
    }

    // Random bits, or random high bits over a run of zeros or ones, or a
    // single one after a run (an exact half), at any position.
    std::uint64_t Significand() {
        const std::uint64_t r = random_();
        const unsigned position = Below(64);
        const std::uint64_t low = position == 0 ? 0 : (std::uint64_t{1} << position) - 1;
        switch (Below(6)) {
            case 0: return r & ~low;                                 // ...xxx000
            case 1: return r | low;                                  // ...xxx111
            case 2: return (r & ~low) | ((low + 1) >> 1);               // ...xxx100..0
            case 3: return (r & ~low) | (low >> 1);                  // ...x 0111..1
            default: return r;
        }
    }

    Float80 Normal(std::int32_t exponent) {
        return {static_cast<std::uint16_t>(exponent | RandomSign()), Significand() | kIntegerBit};
    }

    Float80 Denormal() {
        std::uint64_t s = Significand() >> Below(64);
        if (s == 0) s = 1;
        if (Below(8) == 0) s |= kIntegerBit;  // a pseudo-denormal
        else s &= ~kIntegerBit;
        return {RandomSign(), s};
    }

    Float80 Special() {
        const std::uint16_t sign = RandomSign();
        const std::uint64_t r = random_();
        switch (Below(6)) {
            case 0: return {static_cast<std::uint16_t>(sign | 0x7FFF), kIntegerBit};             // infinity
            case 1: return {static_cast<std::uint16_t>(sign | 0x7FFF), r | 0xC000000000000000ULL};  // quiet NaN
            case 2: {                                                                       // signalling NaN
                std::uint64_t s = (r & ~0x4000000000000000ULL) | kIntegerBit;
                if ((s << 1) == 0) s |= 1;
                return {static_cast<std::uint16_t>(sign | 0x7FFF), s};
            }
            case 3: return {static_cast<std::uint16_t>(sign | 0x7FFF), r & ~kIntegerBit};  // pseudo-inf/NaN
            case 4: return {static_cast<std::uint16_t>(sign | Exponent(1, 0x7FFE)), r & ~kIntegerBit};  // unnormal
            default: return {static_cast<std::uint16_t>(sign | 0x7FFF), 0xC000000000000000ULL};
        }
    }

    Float80 Edge() {
        static constexpr Float80 kEdges[] = {
            {0x0000, 0},                       // +0
            {0x0000, 1},                       // smallest denormal
            {0x0000, 0x7FFFFFFFFFFFFFFFULL},   // largest denormal
            {0x0000, 0x8000000000000000ULL},   // pseudo-denormal 2^-16382
            {0x0001, 0x8000000000000000ULL},   // smallest normal
            {0x0001, 0x8000000000000001ULL},
            {0x7FFE, 0xFFFFFFFFFFFFFFFFULL},   // largest normal
            {0x7FFE, 0x8000000000000000ULL},
            {0x3FFF, 0x8000000000000000ULL},   // 1
            {0x3FFE, 0x8000000000000000ULL},   // 1/2
            {0x3FFE, 0xC000000000000000ULL},   // 3/4
            {0x4000, 0xA000000000000000ULL},   // 5/2
            {0x3FFF, 0xFFFFFFFFFFFFFFFFULL},   // just below 2
            {0x403D, 0xFFFFFFFFFFFFFFFFULL},   // 2^63 - 1/2
            {0x403E, 0x8000000000000000ULL},   // 2^63
            {0x403E, 0xFFFFFFFFFFFFFFFFULL},   // 2^64 - 1
            {0x403F, 0x8000000000000000ULL},   // 2^64
            {0x43FE, 0xFFFFFFFFFFFFF800ULL},   // the largest double
            {0x43FE, 0xFFFFFFFFFFFFFC00ULL},   // halfway to 2^1024
            {0x43FE, 0xFFFFFFFFFFFFFBFFULL},   // just below that half
            {0x43FF, 0x8000000000000000ULL},   // 2^1024
            {0x3C01, 0x8000000000000000ULL},   // the smallest normal double
            {0x3C00, 0xFFFFFFFFFFFFF800ULL},   // rounds up to it, or not
            {0x3BCD, 0x8000000000000000ULL},   // the smallest denormal double
            {0x3BCC, 0x8000000000000000ULL},   // half of it: a tie to zero
            {0x3BCC, 0x8000000000000001ULL},   // just above that half
            {0x3FFF, 0x8000000000000400ULL},   // 1 + a double half-unit
            {0x3FFF, 0x8000000000000C00ULL},
            {0x4001, 0x8000000000000000ULL},   // 4
            {0x400C, 0x9C40000000000000ULL},   // 10000
        };
        const Float80 e = kEdges[Below(sizeof kEdges / sizeof kEdges[0])];
        return {static_cast<std::uint16_t>(e.signAndExponent | RandomSign()), e.significand};
    }

    std::mt19937_64 random_;
};

}  // namespace roots::soft::testing
