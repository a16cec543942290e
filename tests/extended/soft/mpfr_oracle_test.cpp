// The software unit's roundings against an independent oracle: MPFR with the
// significand precision of the precision control and the extended exponent
// range, denormals included. Checks the finite results and the conditions
// that come from rounding (inexact, underflow, overflow); the x87's rules for
// NaNs and odd encodings are the differential test's business.
//
// Tininess follows the x87: a result is tiny when, rounded to the precision
// with an unbounded exponent, it is below the smallest normal.
#include "extended/soft/float80.h"

#include "operand_source.h"
#include "support/mpfr_extended.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cstdint>
#include <cstdio>
#include <string>

#ifndef ROOTS_ORACLE_OPERANDS
#define ROOTS_ORACLE_OPERANDS 200000
#endif

namespace roots::soft {
namespace {

using testing::OperandSource;

constexpr std::int32_t kBias = 16383;
constexpr unsigned kRoundingConditions = fp::kInexact | fp::kUnderflow | fp::kOverflow;

bool IsFinite(Float80 x) {
    const int e = x.signAndExponent & 0x7FFF;
    if (e == 0x7FFF) return false;
    return e == 0 || (x.significand >> 63) != 0;  // no unnormals
}

void Load(mpfr_t out, Float80 x) { roots::testing::SetExtendedFields(out, x.signAndExponent, x.significand); }

// A finite MPFR value of at most 64 bits as extended fields (denormal when
// below the smallest normal).
Float80 Store(const mpfr_t x) {
    const roots::testing::ExtendedFields fields = roots::testing::ExtendedFieldsOf(x);
    return {fields.signAndExponent, fields.significand};
}

mpfr_rnd_t RoundingOf(std::uint16_t cw) {
    switch ((cw >> 10) & 3) {
        case 1: return MPFR_RNDD;
        case 2: return MPFR_RNDU;
        case 3: return MPFR_RNDZ;
        default: return MPFR_RNDN;
    }
}

int PrecisionOf(std::uint16_t cw) {
    switch ((cw >> 8) & 3) {
        case 0: return 24;
        case 2: return 53;
        default: return 64;
    }
}

enum class Op { kAdd, kSub, kMul, kDiv, kSqrt };

int Compute(Op op, mpfr_t r, const mpfr_t a, const mpfr_t b, mpfr_rnd_t rnd) {
    switch (op) {
        case Op::kAdd: return mpfr_add(r, a, b, rnd);
        case Op::kSub: return mpfr_sub(r, a, b, rnd);
        case Op::kMul: return mpfr_mul(r, a, b, rnd);
        case Op::kDiv: return mpfr_div(r, a, b, rnd);
        case Op::kSqrt: return mpfr_sqrt(r, a, rnd);
    }
    return 0;
}

struct Expected {
    Float80 value;
    unsigned status;  // rounding conditions only
};

// The x87's result for finite operands with a finite exact result.
Expected OracleResult(Op op, Float80 a, Float80 b, std::uint16_t cw) {
    const int precision = PrecisionOf(cw);
    const mpfr_rnd_t rnd = RoundingOf(cw);
    mpfr_set_emin(mpfr_get_emin_min());
    mpfr_set_emax(mpfr_get_emax_max());
    mpfr_t x, y, r;
    mpfr_inits2(64, x, y, static_cast<mpfr_ptr>(nullptr));
    mpfr_init2(r, precision);
    Load(x, a);
    Load(y, b);

    Expected out{{}, 0};
    // Unbounded exponent: overflow and tininess are judged on this rounding.
    Compute(op, r, x, y, rnd);
    const bool tiny = !mpfr_zero_p(r) && mpfr_cmp_si_2exp(r, 1, 1 - kBias) < 0 && mpfr_cmp_si_2exp(r, -1, 1 - kBias) > 0;
    if (mpfr_cmpabs_ui(r, 0) > 0 && mpfr_get_exp(r) > 16384) {  // |r| >= 2^16384
        const bool negative = mpfr_signbit(r) != 0;
        const bool toInfinity = rnd == MPFR_RNDN || (rnd == MPFR_RNDU && !negative) || (rnd == MPFR_RNDD && negative);
        const std::uint64_t largest = ~std::uint64_t{0} << (64 - precision);
        out.value = toInfinity ? Float80{static_cast<std::uint16_t>((negative ? 0x8000 : 0) | 0x7FFF), 1ULL << 63}
                               : Float80{static_cast<std::uint16_t>((negative ? 0x8000 : 0) | 0x7FFE), largest};
        out.status = fp::kOverflow | fp::kInexact;
    } else {
        // Bounded: the tests' one model of the rounding into the format.
        const roots::testing::OperatingRange range(precision);
        const int ternary = roots::testing::RoundIntoExtended(r, Compute(op, r, x, y, rnd), rnd);
        out.value = Store(r);
        if (ternary != 0) out.status |= fp::kInexact;
        if (tiny && ternary != 0) out.status |= fp::kUnderflow;
    }
    mpfr_clears(x, y, r, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_emin(mpfr_get_emin_min());
    mpfr_set_emax(mpfr_get_emax_max());
    return out;
}

const char* NameOfOp(Op op) {
    static const char* const kNames[] = {"Add", "Sub", "Mul", "Div", "Sqrt"};
    return kNames[static_cast<int>(op)];
}

std::string Text(Float80 x) {
    char text[32];
    std::snprintf(text, sizeof text, "%04X:%016llX", x.signAndExponent, static_cast<unsigned long long>(x.significand));
    return text;
}

class MpfrOracle : public ::testing::TestWithParam<Op> {};

TEST_P(MpfrOracle, SoftwareUnitRoundsAsMpfr) {
    const Op op = GetParam();
    OperandSource source(static_cast<std::uint64_t>(op) + 77);
    std::uint64_t checked = 0, mismatches = 0;
    for (unsigned rounding = 0; rounding < 4; ++rounding) {
        for (unsigned precision : {0u, 2u, 3u}) {
            const auto cw = static_cast<std::uint16_t>(0x107F | (rounding << 10) | (precision << 8));
            for (std::uint64_t i = 0; i < ROOTS_ORACLE_OPERANDS; ++i) {
                const Float80 a = op == Op::kSqrt ? Abs(source.Next()) : source.Next();
                const Float80 b = op == Op::kSqrt ? Float80{} : source.NextPartner(a);
                if (!IsFinite(a) || !IsFinite(b)) continue;
                const bool aZero = (a.signAndExponent & 0x7FFF) == 0 && a.significand == 0;
                const bool bZero = (b.signAndExponent & 0x7FFF) == 0 && b.significand == 0;
                if (op == Op::kDiv && bZero) continue;  // division by zero: no rounding
                // Exact zeros: their signs are the x87's rules, not rounding.
                if (aZero || (op != Op::kSqrt && bZero)) continue;
                UnitState unit{cw, 0};
                Float80 result{};
                switch (op) {
                    case Op::kAdd: result = Add(a, b, unit); break;
                    case Op::kSub: result = Sub(a, b, unit); break;
                    case Op::kMul: result = Mul(a, b, unit); break;
                    case Op::kDiv: result = Div(a, b, unit); break;
                    case Op::kSqrt: result = Sqrt(a, unit); break;
                }
                const Expected expected = OracleResult(op, a, b, cw);
                // An exact zero sum's sign is the x87's rule, not MPFR's.
                if ((result.signAndExponent & 0x7FFF) == 0 && result.significand == 0 &&
                    expected.value.significand == 0 && expected.status == 0)
                    result.signAndExponent = expected.value.signAndExponent;
                ++checked;
                if (Text(result) == Text(expected.value) && (unit.status & kRoundingConditions) == expected.status)
                    continue;
                if (++mismatches <= 10) {
                    ADD_FAILURE() << "control word " << std::hex << cw << ": " << Text(a) << ", " << Text(b)
                                  << "\n  soft:   " << Text(result) << " status " << unit.status
                                  << "\n  oracle: " << Text(expected.value) << " status " << expected.status;
                }
            }
        }
    }
    std::printf("[mpfr] %s: %llu finite operands, %llu mismatches\n", NameOfOp(op), static_cast<unsigned long long>(checked),
                static_cast<unsigned long long>(mismatches));
    EXPECT_EQ(mismatches, 0u);
}

std::string NameOf(const ::testing::TestParamInfo<Op>& op) { return NameOfOp(op.param); }

INSTANTIATE_TEST_SUITE_P(Operations, MpfrOracle,
                         ::testing::Values(Op::kAdd, Op::kSub, Op::kMul, Op::kDiv, Op::kSqrt), NameOf);

}  // namespace
}  // namespace roots::soft
