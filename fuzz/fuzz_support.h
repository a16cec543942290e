// What the fuzzers share: failing loudly (libFuzzer then keeps the input as
// a crash file), reading the first input byte as the decimal separator, an
// independent reader of display texts, and an exact distance check in MPFR.
#pragma once

#include "oracle/mpfr_oracle.h"
#include "oracle/random_cases.h"

#include "solver/arithmetic_mode.h"
#include "extended/extended.h"
#include "support/mpfr_extended.h"

#include <mpfr.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace roots::fuzz {

// A fuzz input: its first byte is the decimal separator, the rest is what
// the fuzzer works on. Needs a non-empty input.
struct SeparatedInput {
    std::string_view whole;
    char separator;
    std::string_view rest;
};

inline SeparatedInput SplitSeparator(const std::uint8_t* data, std::size_t size) {
    const std::string_view whole(reinterpret_cast<const char*>(data), size);
    return {whole, whole[0], whole.substr(1)};
}

// The arithmetic mode, loaded once per fuzzing process as at program start.
inline void SetUpOnce() {
    static const bool setUp = (FloatingPointSetup(), true);
    (void)setUp;
}

[[noreturn]] inline void Fail(std::string_view input, const std::string& what) {
    std::fprintf(stderr, "\n*** %s\n*** input %s\n", what.c_str(), oracle::Quoted(input).c_str());
    std::abort();
}

inline oracle::Ext80 BitsOf(Extended x) { return {x.SignAndExponent(), x.Significand()}; }

// A display text read by its own grammar, separator ".":
//   "INF" | "-INF" | "NAN" | "0"
//   plain:      -? ( [1-9][0-9]{0,14} ("." [0-9]*[1-9])? | "0." "0"{0,3} [0-9]*[1-9] )
//   scientific: -? [1-9] ("." [0-9]*[1-9])? "E" -? [1-9][0-9]*, exponent >= 15 or <= -5
// with at most 15 significant digits (the zeros that fill an integer part
// are not significant). value = d1.d2d3... · 10^leadingExponent.
struct DisplayReading {
    bool valid = false;
    enum Kind { kNumber, kZero, kInfinity, kNaN } kind = kNumber;
    bool negative = false;
    int significantDigits = 0;
    long leadingExponent = 0;
    std::string why;  // when not valid
};

inline DisplayReading ReadDisplayText(std::string_view text) {
    DisplayReading r;
    const auto fail = [&r](const char* why) {
        r.valid = false;
        r.why = why;
        return r;
    };
    const auto special = [&r](DisplayReading::Kind kind, bool negative) {
        r.valid = true;
        r.kind = kind;
        r.negative = negative;
        return r;
    };
    if (text == "NAN") return special(DisplayReading::kNaN, false);
    if (text == "INF" || text == "-INF") return special(DisplayReading::kInfinity, text[0] == '-');
    if (text == "0") return special(DisplayReading::kZero, false);
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        r.negative = true;
        ++i;
    }
    const auto isDigit = [](char ch) { return ch >= '0' && ch <= '9'; };
    const std::size_t intBegin = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    const std::string_view integer = text.substr(intBegin, i - intBegin);
    std::string_view fraction;
    bool hasPoint = false;
    if (i < text.size() && text[i] == '.') {
        hasPoint = true;
        const std::size_t fracBegin = ++i;
        while (i < text.size() && isDigit(text[i])) ++i;
        fraction = text.substr(fracBegin, i - fracBegin);
        if (fraction.empty() || fraction.back() == '0') return fail("a fraction that is empty or ends in 0");
    }
    if (integer.empty()) return fail("no integer digit");
    if (i < text.size() && text[i] == 'E') {
        ++i;
        if (integer.size() != 1 || integer[0] == '0') return fail("scientific notation needs one digit 1-9 before the point");
        bool negativeExponent = false;
        if (i < text.size() && text[i] == '-') {
            negativeExponent = true;
            ++i;
        }
        const std::size_t expBegin = i;
        while (i < text.size() && isDigit(text[i])) ++i;
        const std::string_view exponent = text.substr(expBegin, i - expBegin);
        if (i != text.size()) return fail("characters after the exponent");
        if (exponent.empty() || exponent[0] == '0' || exponent.size() > 4) return fail("exponent digits");
        long e = std::stol(std::string(exponent));
        if (negativeExponent) e = -e;
        if (e > -5 && e < 15) return fail("scientific notation where plain notation applies");
        r.leadingExponent = e;
        r.significantDigits = 1 + static_cast<int>(fraction.size());
    } else {
        if (i != text.size()) return fail("an unexpected character");
        if (integer == "0") {
            if (!hasPoint) return fail("0 with a sign");
            std::size_t zeros = 0;
            while (zeros < fraction.size() && fraction[zeros] == '0') ++zeros;
            if (zeros > 3) return fail("more than 3 zeros after \"0.\": scientific notation applies");
            r.leadingExponent = -static_cast<long>(zeros) - 1;
            r.significantDigits = static_cast<int>(fraction.size() - zeros);
        } else {
            if (integer[0] == '0') return fail("a leading zero");
            if (integer.size() > 15) return fail("more than 15 integer digits: scientific notation applies");
            r.leadingExponent = static_cast<long>(integer.size()) - 1;
            std::size_t significantInteger = integer.size();
            if (!hasPoint)
                while (integer[significantInteger - 1] == '0') --significantInteger;
            r.significantDigits = static_cast<int>(significantInteger + fraction.size());
        }
    }
    if (r.significantDigits > 15) return fail("more than 15 significant digits");
    r.valid = true;
    return r;
}

// |read - shown| <= 10^(leadingExponent - 14), one unit of the 15th digit.
// Both values are exact at 64 bits; the difference rounded up and the bound
// rounded down decide at once, and only a case too close to call is worked
// out exactly (40000 bits hold the difference of any two extended values).
inline bool WithinOneUnitOfTheFifteenthDigit(oracle::Ext80 read, oracle::Ext80 shown, long leadingExponent) {
    const auto toMpfr = [](mpfr_ptr out, oracle::Ext80 x) { testing::SetExtendedFields(out, x.signAndExponent, x.significand); };
    mpfr_t a, b, difference, bound;
    mpfr_inits2(64, a, b, static_cast<mpfr_ptr>(nullptr));
    mpfr_inits2(128, difference, bound, static_cast<mpfr_ptr>(nullptr));
    toMpfr(a, read);
    toMpfr(b, shown);
    mpfr_sub(difference, a, b, MPFR_RNDU);
    mpfr_abs(difference, difference, MPFR_RNDN);  // |x| of a value rounded up is no smaller than |exact| here
    mpfr_sub(bound, a, b, MPFR_RNDD);
    mpfr_abs(bound, bound, MPFR_RNDN);
    mpfr_max(difference, difference, bound, MPFR_RNDN);  // an upper bound of the exact distance
    mpfr_set_ui(bound, 10, MPFR_RNDN);
    mpfr_pow_si(bound, bound, leadingExponent - 14, MPFR_RNDD);
    bool within = mpfr_lessequal_p(difference, bound) != 0;
    if (!within) {
        mpfr_set_prec(difference, 40000);
        mpfr_set_prec(bound, 40000);
        mpfr_sub(difference, a, b, MPFR_RNDN);
        mpfr_abs(difference, difference, MPFR_RNDN);
        mpfr_set_ui(bound, 10, MPFR_RNDN);
        mpfr_pow_si(bound, bound, leadingExponent - 14, MPFR_RNDU);
        within = mpfr_lessequal_p(difference, bound) != 0;
    }
    mpfr_clears(a, b, difference, bound, static_cast<mpfr_ptr>(nullptr));
    return within;
}

}  // namespace roots::fuzz
