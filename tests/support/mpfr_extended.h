// Extended values in MPFR, by their fields, for every test that checks the
// unit or the calculation against MPFR: exact in both directions; and the one
// model of how a result is rounded into the extended format.
//
//   SetExtendedFields(r, 0x3FFF, 0x8000000000000000)  -> r = 1
//   ExtendedFieldsOf(2^-16445)                         -> {0x0000, 1} (the smallest denormal)
#pragma once

// Significands have 64 bits, which long lacks on 32-bit targets: they move
// through MPFR's intmax_t functions (MPFR_USE_INTMAX_T, set by the build).
#include <cstdint>

#include <mpfr.h>

namespace roots::testing {

static_assert(sizeof(std::uintmax_t) >= 8, "64-bit significands move through mpfr_set_uj and mpfr_get_uj");

struct ExtendedFields {
    std::uint16_t signAndExponent = 0;
    std::uint64_t significand = 0;
};

// r = ±significand · 2^(max(field, 1) - 16383 - 63): the significand is an
// integer with the binary point after its top bit, and a denormal has the
// exponent of the smallest normal. Field 0x7FFF gives an infinity (integer
// bit alone) or a NaN. r needs a precision of at least 64 bits.
inline void SetExtendedFields(mpfr_ptr r, std::uint16_t signAndExponent, std::uint64_t significand) {
    const bool negative = (signAndExponent & 0x8000) != 0;
    const int field = signAndExponent & 0x7FFF;
    if (field == 0x7FFF) {
        if ((significand << 1) == 0)
            mpfr_set_inf(r, negative ? -1 : 1);
        else
            mpfr_set_nan(r);
        return;
    }
    if (significand == 0) {
        mpfr_set_zero(r, negative ? -1 : 1);
        return;
    }
    mpfr_set_uj(r, significand, MPFR_RNDN);
    mpfr_mul_2si(r, r, (field == 0 ? 1 : field) - 16383 - 63, MPFR_RNDN);
    if (negative) mpfr_neg(r, r, MPFR_RNDN);
}

// The fields of x, which must be an extended value: at most 64 significant
// bits, normal or on the denormal grid. Infinities keep their sign; a NaN
// gives the x87's default NaN.
inline ExtendedFields ExtendedFieldsOf(mpfr_srcptr x) {
    constexpr std::uint64_t kIntegerBit = 0x8000000000000000ULL;
    const std::uint16_t sign = mpfr_signbit(x) ? std::uint16_t{0x8000} : std::uint16_t{0};
    if (mpfr_nan_p(x)) return {0xFFFF, 0xC000000000000000ULL};
    if (mpfr_inf_p(x)) return {static_cast<std::uint16_t>(sign | 0x7FFF), kIntegerBit};
    if (mpfr_zero_p(x)) return {sign, 0};
    const long e2 = mpfr_get_exp(x) - 1;  // |x| in [2^e2, 2^(e2+1))
    long field = e2 + 16383;
    mpfr_t scaled;
    mpfr_init2(scaled, 64);
    if (field >= 1) {
        mpfr_mul_2si(scaled, x, 63 - e2, MPFR_RNDN);
    } else {
        field = 0;
        mpfr_mul_2si(scaled, x, 16383 - 1 + 63, MPFR_RNDN);
    }
    mpfr_abs(scaled, scaled, MPFR_RNDN);
    const auto significand = static_cast<std::uint64_t>(mpfr_get_uj(scaled, MPFR_RNDN));
    mpfr_clear(scaled);
    return {static_cast<std::uint16_t>(sign | field), significand};
}

// The extended format's range in MPFR's terms (a significand in [0.5, 1)):
// the largest finite value lies below 2^16384; the smallest denormal of a
// p-bit significand (the precision control) keeps the absolute position of
// the last bit of the smallest normal, 2^(-16382 - (p - 1)).
inline constexpr mpfr_exp_t kExtendedEmax = 16384;
constexpr mpfr_exp_t ExtendedEmin(mpfr_prec_t precision) { return -16381 - (precision - 1); }

// The range operations run in, for a scope: the format's, with a few
// exponents to spare below. MPFR's own underflow inside an operation would
// decide a result near half the smallest denormal from the value already
// rounded to the precision (a double rounding); RoundIntoExtended afterwards
// decides it from the ternary value.
class OperatingRange {
public:
    explicit OperatingRange(mpfr_prec_t precision) : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
        mpfr_set_emin(ExtendedEmin(precision) - 4);
        mpfr_set_emax(kExtendedEmax);
    }
    ~OperatingRange() {
        mpfr_set_emin(emin_);
        mpfr_set_emax(emax_);
    }
    OperatingRange(const OperatingRange&) = delete;
    OperatingRange& operator=(const OperatingRange&) = delete;

private:
    mpfr_exp_t emin_;
    mpfr_exp_t emax_;
};

// r, computed in an OperatingRange with the ternary value ternary under rnd,
// brought into the extended format of its precision: into the range (an
// overflow gives an infinity or the largest finite value, as rnd says) and
// onto the denormal grid where it is that small, without the error of a
// double rounding. Returns the final ternary value: 0 when r is exact.
inline int RoundIntoExtended(mpfr_ptr r, int ternary, mpfr_rnd_t rnd) {
    const mpfr_exp_t operating = mpfr_get_emin();
    mpfr_set_emin(ExtendedEmin(mpfr_get_prec(r)));
    ternary = mpfr_check_range(r, ternary, rnd);
    ternary = mpfr_subnormalize(r, ternary, rnd);
    mpfr_set_emin(operating);
    return ternary;
}

}  // namespace roots::testing
