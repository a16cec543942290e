// The software unit against the x87 unit it reproduces: every operation on
// millions of operands, under the program's control word and under every
// other rounding and precision control; result bits and all six condition
// bits must agree.
#include "extended/extended_x87.h"
#include "extended/soft/float80.h"
#include "operand_source.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifndef ROOTS_DIFFERENTIAL_OPERANDS
#define ROOTS_DIFFERENTIAL_OPERANDS 10000000
#endif
#ifndef ROOTS_DIFFERENTIAL_OPERANDS_PER_OTHER_MODE
#define ROOTS_DIFFERENTIAL_OPERANDS_PER_OTHER_MODE 500000
#endif

namespace roots::soft {
namespace {

using testing::OperandSource;

enum class Operation {
    kAdd, kSub, kMul, kDiv, kSqrt, kStoreToDouble, kRoundToInt64, kFromDouble, kFromInt64, kCompare,
};

std::string NameOf(Operation op) {
    switch (op) {
        case Operation::kAdd: return "Add";
        case Operation::kSub: return "Sub";
        case Operation::kMul: return "Mul";
        case Operation::kDiv: return "Div";
        case Operation::kSqrt: return "Sqrt";
        case Operation::kStoreToDouble: return "StoreToDouble";
        case Operation::kRoundToInt64: return "RoundToInt64";
        case Operation::kFromDouble: return "FromDouble";
        case Operation::kFromInt64: return "FromInt64";
        case Operation::kCompare: return "Compare";
    }
    return "?";
}

// What one operation gives: its result as bits (an integer or double result
// in `bits`), and the conditions it raised.
struct Outcome {
    std::uint16_t signAndExponent = 0;
    std::uint64_t bits = 0;
    unsigned status = 0;

    friend bool operator==(const Outcome&, const Outcome&) = default;
};

// Read after the operation has run (as an argument next to it, the status
// could be read first).
Outcome Settled(Float80 r, const UnitState& unit) { return {r.signAndExponent, r.significand, unit.status}; }

template <typename T>
std::uint64_t BitsOf(T value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof value);
    return bits;
}

// ---- The x87 side, through the hardware backend ----

Extended OnX87(Float80 x) { return Extended::FromBits(x.signAndExponent, x.significand); }
Outcome FromX87(Extended r) { return {r.SignAndExponent(), r.Significand(), Status()}; }

long double LongDoubleOf(Extended x) {
    long double v = 0;
    const std::uint64_t significand = x.Significand();
    const std::uint16_t signAndExponent = x.SignAndExponent();
    std::memcpy(&v, &significand, 8);
    std::memcpy(reinterpret_cast<unsigned char*>(&v) + 8, &signAndExponent, 2);
    return v;
}

// x < y as fcomip of y against x: CF clear and ZF clear, i.e. y > x ("seta").
bool SignallingLess(Extended x, Extended y) {
    unsigned char above;
    asm volatile("fcomip %%st(1), %%st\n\tfstp %%st(0)\n\tseta %0"
                 : "=q"(above)
                 : "t"(LongDoubleOf(y)), "u"(LongDoubleOf(x))
                 : "st", "st(1)", "cc");
    return above != 0;
}

Outcome RunX87(Operation op, Float80 a, Float80 b) {
    ClearStatus();
    const Extended x = OnX87(a);
    const Extended y = OnX87(b);
    switch (op) {
        case Operation::kAdd: return FromX87(roots::Add(x, y));
        case Operation::kSub: return FromX87(roots::Sub(x, y));
        case Operation::kMul: return FromX87(roots::Mul(x, y));
        case Operation::kDiv: return FromX87(roots::Div(x, y));
        case Operation::kSqrt: return FromX87(roots::Sqrt(x));
        case Operation::kStoreToDouble: {
            const double d = roots::StoreToDouble(x);
            return {0, BitsOf(d), Status()};
        }
        case Operation::kRoundToInt64: {
            const std::int64_t i = roots::RoundToInt64(x);
            return {0, BitsOf(i), Status()};
        }
        case Operation::kFromDouble: {
            double d;
            std::memcpy(&d, &a.significand, sizeof d);
            return FromX87(roots::FromDouble(d));
        }
        case Operation::kFromInt64: return FromX87(roots::FromInt64(static_cast<std::int64_t>(a.significand)));
        case Operation::kCompare: {
            // The backend's comparison is a plain C++ operator, which the
            // compiler may move across the status accesses; the instruction
            // GCC compiles it to is issued here in order instead.
            const bool less = SignallingLess(x, y);
            return {0, less ? 1u : 0u, Status()};
        }
    }
    return {};
}

// ---- The software side ----

Outcome RunSoft(Operation op, Float80 a, Float80 b, std::uint16_t controlWord) {
    UnitState unit{controlWord, 0};
    switch (op) {
        case Operation::kAdd: return Settled(Add(a, b, unit), unit);
        case Operation::kSub: return Settled(Sub(a, b, unit), unit);
        case Operation::kMul: return Settled(Mul(a, b, unit), unit);
        case Operation::kDiv: return Settled(Div(a, b, unit), unit);
        case Operation::kSqrt: return Settled(Sqrt(a, unit), unit);
        case Operation::kStoreToDouble: {
            const std::uint64_t d = StoreToDoubleBits(a, unit);
            return {0, d, unit.status};
        }
        case Operation::kRoundToInt64: {
            const std::int64_t i = RoundToInt64(a, unit);
            return {0, BitsOf(i), unit.status};
        }
        case Operation::kFromDouble: return Settled(FromDoubleBits(a.significand, unit), unit);
        case Operation::kFromInt64: return Settled(FromInt64(static_cast<std::int64_t>(a.significand)), unit);
        case Operation::kCompare: {
            const bool less = Less(a, b, unit);
            return {0, less ? 1u : 0u, unit.status};
        }
    }
    return {};
}

bool IsBinary(Operation op) {
    return op == Operation::kAdd || op == Operation::kSub || op == Operation::kMul || op == Operation::kDiv ||
           op == Operation::kCompare;
}

// Operands shaped for the operation: exact products and quotients near
// halves, perfect squares, doubles' bit patterns, besides the general mix.
struct OperandPair {
    Float80 a;
    Float80 b;
};

OperandPair NextOperands(Operation op, OperandSource& source) {
    Float80 a = source.Next();
    Float80 b = IsBinary(op) ? source.NextPartner(a) : Float80{};
    const unsigned shape = source.Below(100);
    switch (op) {
        case Operation::kMul:
            if (shape < 25) {  // short significands: the product is exact or just off a half
                a = source.Short(1 + source.Below(64));
                b = source.Short(1 + source.Below(64));
            }
            break;
        case Operation::kDiv:
            if (shape < 25) {  // a = q · b rounded: the quotient is near a short q
                b = source.Short(1 + source.Below(64));
                UnitState unit;
                a = Mul(source.Short(1 + source.Below(40)), b, unit);
            }
            break;
        case Operation::kSqrt:
            if (shape < 25) {  // squares of short values: exact roots, and their neighbours
                const Float80 r = source.Short(1 + source.Below(33));
                UnitState unit;
                a = Abs(Mul(r, r, unit));
                if (source.Below(2) == 0) a.significand += source.Below(3) - 1;
            }
            break;
        case Operation::kFromDouble:
            a.significand = shape < 50 ? source.Bits64() : (a.significand >> 11) | (std::uint64_t{source.Below(4096)} << 52);
            break;
        case Operation::kFromInt64:  // integers of every width, and both signs
            a.significand = source.Bits64() >> source.Below(64);
            if (source.Below(2) == 0) a.significand = 0 - a.significand;
            break;
        default: break;
    }
    return {a, b};
}

std::string Describe(Float80 x) {
    char text[40];
    std::snprintf(text, sizeof text, "%04X:%016llX", x.signAndExponent, static_cast<unsigned long long>(x.significand));
    return text;
}

std::string Describe(const Outcome& o) {
    char text[64];
    std::snprintf(text, sizeof text, "%04X:%016llX status %03X", o.signAndExponent,
                  static_cast<unsigned long long>(o.bits), o.status);
    return text;
}

struct RunCounts {
    std::uint64_t operands = 0;
    std::uint64_t mismatches = 0;
};

RunCounts RunMode(Operation op, std::uint16_t controlWord, std::uint64_t count, std::uint64_t seed) {
    OperandSource source(seed);
    SetControlWord(controlWord);
    RunCounts counts;
    for (std::uint64_t i = 0; i < count; ++i) {
        const OperandPair p = NextOperands(op, source);
        const Outcome hardware = RunX87(op, p.a, p.b);
        const Outcome software = RunSoft(op, p.a, p.b, controlWord);
        ++counts.operands;
        if (hardware == software) continue;
        if (++counts.mismatches <= 10) {
            ADD_FAILURE() << NameOf(op) << " under control word " << std::hex << controlWord << ": "
                          << Describe(p.a) << (IsBinary(op) ? ", " + Describe(p.b) : std::string())
                          << "\n  x87:  " << Describe(hardware) << "\n  soft: " << Describe(software);
        }
    }
    ResetUnit();
    return counts;
}

// The program's control word, then every other rounding and precision control.
constexpr std::uint16_t kProgramControlWord = 0x137F;
std::vector<std::uint16_t> OtherControlWords() {
    std::vector<std::uint16_t> words;
    for (unsigned rounding = 0; rounding < 4; ++rounding) {
        for (unsigned precision : {0u, 2u, 3u}) {
            const auto cw = static_cast<std::uint16_t>(0x107F | (rounding << 10) | (precision << 8));
            if (cw != kProgramControlWord) words.push_back(cw);
        }
    }
    return words;
}

class Differential : public ::testing::TestWithParam<Operation> {};

TEST_P(Differential, SoftwareUnitMatchesTheX87) {
    const Operation op = GetParam();
    const auto seed = static_cast<std::uint64_t>(op) * 0x9E3779B97F4A7C15ULL + 1;
    const RunCounts program = RunMode(op, kProgramControlWord, ROOTS_DIFFERENTIAL_OPERANDS, seed);
    RunCounts others;
    for (const std::uint16_t cw : OtherControlWords()) {
        const RunCounts c = RunMode(op, cw, ROOTS_DIFFERENTIAL_OPERANDS_PER_OTHER_MODE, seed ^ cw);
        others.operands += c.operands;
        others.mismatches += c.mismatches;
    }
    std::printf("[differential] %s: %llu operands under 0x%04X, %llu under the other 11 control words; "
                "%llu mismatches\n",
                NameOf(op).c_str(), static_cast<unsigned long long>(program.operands), kProgramControlWord,
                static_cast<unsigned long long>(others.operands),
                static_cast<unsigned long long>(program.mismatches + others.mismatches));
    RecordProperty("operands", std::to_string(program.operands + others.operands));
    EXPECT_EQ(program.mismatches + others.mismatches, 0u);
}

INSTANTIATE_TEST_SUITE_P(Operations, Differential,
                         ::testing::Values(Operation::kAdd, Operation::kSub, Operation::kMul, Operation::kDiv,
                                           Operation::kSqrt,
                                           Operation::kStoreToDouble, Operation::kRoundToInt64,
                                           Operation::kFromDouble, Operation::kFromInt64, Operation::kCompare),
                         [](const ::testing::TestParamInfo<Operation>& param) { return NameOf(param.param); });

}  // namespace
}  // namespace roots::soft
