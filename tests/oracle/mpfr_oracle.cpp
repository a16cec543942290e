#include "oracle/mpfr_oracle.h"

#include "support/mpfr_extended.h"

// 64-bit significands and integers go through MPFR's intmax_t functions
// (mpfr_set_uj, mpfr_get_uj, mpfr_get_sj; MPFR_USE_INTMAX_T): long has 32
// bits on 32-bit targets.

#include <mpfr.h>

#include <bit>
#include <cstdio>
#include <cstring>

namespace roots::oracle {
namespace {

// Extended, with a 64-bit significand: the smallest denormal is 2^-16445 =
// 0.5 · 2^-16444, the largest finite value lies below 2^16384. Operations
// run in the operating range, a few exponents wider below
// (support/mpfr_extended.h).
constexpr mpfr_exp_t kExtendedEmin = testing::ExtendedEmin(64);
constexpr mpfr_exp_t kExtendedEmax = testing::kExtendedEmax;
constexpr mpfr_exp_t kOperationEmin = kExtendedEmin - 4;
// Double: smallest denormal 2^-1074, largest finite below 2^1024.
constexpr mpfr_exp_t kDoubleEmin = -1073;
constexpr mpfr_exp_t kDoubleEmax = 1024;

// An MPFR number, by default of the extended precision.
class Number {
public:
    explicit Number(mpfr_prec_t precision = 64) { mpfr_init2(n_, precision); }
    ~Number() { mpfr_clear(n_); }
    Number(const Number&) = delete;
    Number& operator=(const Number&) = delete;
    operator mpfr_ptr() { return n_; }
    operator mpfr_srcptr() const { return n_; }

private:
    mpfr_t n_;
};

// The extended exponent range for the duration of a call; MPFR's default
// range is far wider, and every rounding below relies on this one.
struct ExtendedRange : testing::OperatingRange {
    ExtendedRange() : OperatingRange(64) {}
};

// Each extended operation: MPFR rounds to 64 bits (an overflow gives an
// infinity under round to nearest), then the result is rounded into the
// format by the tests' one model of it.
void Rounded(mpfr_ptr r, int ternary) { testing::RoundIntoExtended(r, ternary, MPFR_RNDN); }

void Mul(mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr b) { Rounded(r, mpfr_mul(r, a, b, MPFR_RNDN)); }
void Div(mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr b) { Rounded(r, mpfr_div(r, a, b, MPFR_RNDN)); }
void Sub(mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr b) { Rounded(r, mpfr_sub(r, a, b, MPFR_RNDN)); }

// 10^k for the fine (k = 0..31), middle (32 j) and coarse (512 k) tables,
// each correctly rounded by MPFR to 64 bits.
struct PowerTables {
    Number fine[32];
    Number middle[15];
    Number coarse[9];

    PowerTables() {
        for (unsigned long k = 0; k < 32; ++k) mpfr_ui_pow_ui(fine[k], 10, k, MPFR_RNDN);
        for (unsigned long j = 1; j <= 15; ++j) mpfr_ui_pow_ui(middle[j - 1], 10, 32 * j, MPFR_RNDN);
        for (unsigned long k = 1; k <= 9; ++k) mpfr_ui_pow_ui(coarse[k - 1], 10, 512 * k, MPFR_RNDN);
    }
};

const PowerTables& Tables() {
    static const PowerTables tables;
    return tables;
}

constexpr std::int64_t kScalingBound = 5120;

void Scale(mpfr_ptr v, std::int64_t n) {
    if (n == 0) return;
    if (n >= kScalingBound) {
        mpfr_set_inf(v, 1);
        return;
    }
    if (n <= -kScalingBound) {
        mpfr_set_zero(v, 1);
        return;
    }
    const PowerTables& t = Tables();
    const auto m = static_cast<std::size_t>(n > 0 ? n : -n);
    const auto step = n > 0 ? Mul : Div;
    step(v, v, t.fine[m % 32]);
    if ((m / 32) % 16 != 0) step(v, v, t.middle[(m / 32) % 16 - 1]);
    if (m / 512 != 0) step(v, v, t.coarse[m / 512 - 1]);
}

void SetExt(mpfr_ptr r, Ext80 x) { testing::SetExtendedFields(r, x.signAndExponent, x.significand); }

Ext80 GetExt(mpfr_srcptr x) {
    const testing::ExtendedFields fields = testing::ExtendedFieldsOf(x);
    return {fields.signAndExponent, fields.significand};
}

// Rounds x to double, with gradual underflow; false on overflow.
bool StoreInto(Number& stored, mpfr_srcptr x) {
    // First to 53 bits in the extended range, then into the double range: the
    // ternary value carried along keeps the second rounding from being a
    // double rounding.
    int ternary = mpfr_set(stored, x, MPFR_RNDN);
    mpfr_set_emin(kDoubleEmin);
    mpfr_set_emax(kDoubleEmax);
    ternary = mpfr_check_range(stored, ternary, MPFR_RNDN);
    mpfr_subnormalize(stored, ternary, MPFR_RNDN);
    mpfr_set_emin(kOperationEmin);
    mpfr_set_emax(kExtendedEmax);
    return !mpfr_inf_p(stored);
}

std::uint64_t DoubleBits(mpfr_srcptr x) { return std::bit_cast<std::uint64_t>(mpfr_get_d(x, MPFR_RNDN)); }

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// floor(p / 65536) for any sign of p.
long FloorDiv65536(long p) { return p >= 0 ? p / 65536 : -((-p + 65535) / 65536); }

// The general layout of a decimal form: value = 0.digits · 10^exponent.
std::string LayOut(bool negative, long exponent, const std::string& digits, char separator) {
    std::string text = negative ? "-" : "";
    if (exponent >= -3 && exponent <= 15) {
        if (exponent <= 0) {
            text += '0';
            if (!digits.empty()) {
                text += separator;
                text.append(static_cast<std::size_t>(-exponent), '0');
                text += digits;
            }
        } else {
            const auto integerDigits = static_cast<std::size_t>(exponent);
            for (std::size_t i = 0; i < integerDigits; ++i) text += i < digits.size() ? digits[i] : '0';
            if (digits.size() > integerDigits) {
                text += separator;
                text += digits.substr(integerDigits);
            }
        }
    } else {
        text += digits[0];
        if (digits.size() > 1) {
            text += separator;
            text += digits.substr(1);
        }
        text += 'E';
        const long shown = exponent - 1;
        if (shown < 0) text += '-';
        text += std::to_string(shown < 0 ? -shown : shown);
    }
    return text;
}

// The sign of x - n, for a 64-bit n.
int CompareU64(mpfr_srcptr x, std::uint64_t n) {
    Number m;
    mpfr_set_uj(m, n, MPFR_RNDN);
    return mpfr_cmp(x, m);
}

// X: |v| scaled by 10^(18 - exponent) and rounded to an integer, ties to even.
void ScaledInteger(Number& x, mpfr_srcptr magnitude, long exponent) {
    mpfr_set(x, magnitude, MPFR_RNDN);
    Scale(x, 18 - exponent);
    mpfr_roundeven(x, x);
}

// The decomposition and layout of a finite non-zero value.
std::optional<std::string> DisplayFinite(mpfr_srcptr v, char separator) {
    const bool negative = mpfr_signbit(v) != 0;
    Number magnitude;
    mpfr_abs(magnitude, v, MPFR_RNDN);
    const long e2 = mpfr_get_exp(v) - 1;
    long exponent = FloorDiv65536(e2 * 19728) + 1;

    Number x;
    ScaledInteger(x, magnitude, exponent);
    // Where the estimate is one too high the integer has only 17 digits; the
    // program then scales by one more power of ten, so the first digit is
    // never 0.
    if (CompareU64(x, 100'000'000'000'000'000ULL) < 0) ScaledInteger(x, magnitude, --exponent);
    if (CompareU64(x, 1'000'000'000'000'000'000ULL) >= 0) {
        Rounded(x, mpfr_div_ui(x, x, 10, MPFR_RNDN));
        ++exponent;
    }
    mpfr_roundeven(x, x);
    if (CompareU64(x, 1'000'000'000'000'000'000ULL) >= 0) return std::nullopt;

    char d[19];
    std::snprintf(d, sizeof d, "%018llu", static_cast<unsigned long long>(mpfr_get_uj(x, MPFR_RNDN)));
    std::string digits;
    if (d[15] >= '5') {
        // Increment D15; a digit that passes 9 is dropped and the increment
        // moves left; past D1 the digits become "1" one decade up.
        int i = 14;
        while (i >= 0 && d[i] == '9') --i;
        if (i < 0) {
            digits = "1";
            ++exponent;
        } else {
            ++d[i];
            digits.assign(d, static_cast<std::size_t>(i + 1));
        }
    } else {
        digits.assign(d, 15);
        while (!digits.empty() && digits.back() == '0') digits.pop_back();
    }
    return LayOut(negative, exponent, digits, separator);
}

}  // namespace

std::string ToString(Ext80 x) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%04X:0x%016llX", x.signAndExponent,
                  static_cast<unsigned long long>(x.significand));
    return text;
}

Conversion ConvertText(std::string_view text, char separator) {
    const ExtendedRange range;
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size && text[i] == ' ') ++i;
    bool negative = false;
    if (i < size && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t integerBegin = i;
    while (i < size && IsDigit(text[i])) ++i;
    const std::string_view integerDigits = text.substr(integerBegin, i - integerBegin);
    std::string_view fractionDigits;
    bool hasSeparator = false;
    if (i < size && text[i] == separator) {
        hasSeparator = true;
        const std::size_t fractionBegin = ++i;
        while (i < size && IsDigit(text[i])) ++i;
        fractionDigits = text.substr(fractionBegin, i - fractionBegin);
    }
    if (integerDigits.empty() && !hasSeparator) return {};
    long exponent = 0;
    if (i < size && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool exponentNegative = false;
        if (i < size && (text[i] == '+' || text[i] == '-')) exponentNegative = text[i++] == '-';
        while (i < size && IsDigit(text[i]) && exponent < 500) exponent = exponent * 10 + (text[i++] - '0');
        if (exponentNegative) exponent = -exponent;
    }
    while (i < size && text[i] == ' ') ++i;
    if (i != size) return {};

    Number v;
    mpfr_set_zero(v, 1);
    bool overflow = false;
    for (const std::string_view digits : {integerDigits, fractionDigits}) {
        for (const char ch : digits) {
            Rounded(v, mpfr_mul_ui(v, v, 10, MPFR_RNDN));
            Rounded(v, mpfr_add_ui(v, v, static_cast<unsigned long>(ch - '0'), MPFR_RNDN));
        }
    }
    overflow = mpfr_inf_p(v) != 0;  // an infinite v stays infinite
    Scale(v, exponent - static_cast<std::int64_t>(fractionDigits.size()));
    overflow = overflow || mpfr_inf_p(v);
    if (negative) mpfr_neg(v, v, MPFR_RNDN);
    if (overflow) return {};
    return {true, GetExt(v)};
}

Ext80 ScaleByPowerOfTen(Ext80 v, std::int32_t n) {
    const ExtendedRange range;
    Number x;
    SetExt(x, v);
    Scale(x, n);
    return GetExt(x);
}

Ext80 PowerOfTen(int k) {
    const ExtendedRange range;
    Number x;
    mpfr_ui_pow_ui(x, 10, static_cast<unsigned long>(k), MPFR_RNDN);
    return GetExt(x);
}

std::string DisplayDouble(std::uint64_t bits, char separator) {
    const ExtendedRange range;
    const bool negative = (bits >> 63) != 0;
    if (((bits >> 52) & 0x7FF) == 0x7FF) {
        if ((bits & ((std::uint64_t{1} << 52) - 1)) != 0) return "NAN";
        return negative ? "-INF" : "INF";
    }
    if ((bits << 1) == 0) return LayOut(false, 0, "", separator);
    Number v;
    mpfr_set_d(v, std::bit_cast<double>(bits), MPFR_RNDN);
    return *DisplayFinite(v, separator);  // defined for every double
}

std::optional<std::uint64_t> StoreToDouble(Ext80 v) {
    const ExtendedRange range;
    Number x;
    SetExt(x, v);
    Number stored(53);
    if (!StoreInto(stored, x)) return std::nullopt;
    return DoubleBits(stored);
}

const char* OutcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::kRoots: return "roots";
        case Outcome::kNoRoots: return "noroots";
        case Outcome::kConvertError: return "EConvertError";
        case Outcome::kInvalidOp: return "EInvalidOp";
        case Outcome::kZeroDivide: return "EZeroDivide";
        case Outcome::kOverflow: return "EOverflow";
    }
    return "?";
}

std::string OutcomeMessage(Outcome outcome, std::string_view text) {
    switch (outcome) {
        case Outcome::kConvertError: return "'" + std::string(text) + "' is not a valid floating point value";
        case Outcome::kInvalidOp: return "Invalid floating point operation";
        case Outcome::kZeroDivide: return "Floating point division by zero";
        case Outcome::kOverflow: return "Floating point overflow";
        default: return "";
    }
}

Calculation Solve(std::string_view textA, std::string_view textB, std::string_view textC, char separator) {
    const ExtendedRange range;
    Calculation result;
    Number stored(53);
    // Each stored value, widened again (exactly) for the next steps.
    Number coefficients[3];
    const auto write = [&result](unsigned value, mpfr_srcptr x) {
        result.values[value] = DoubleBits(x);
        result.written |= 1u << value;
    };

    // 1. Coefficients, each stored before the next text is read.
    const std::string_view texts[3] = {textA, textB, textC};
    for (unsigned i = 0; i < 3; ++i) {
        const Conversion conversion = ConvertText(texts[i], separator);
        if (!conversion.accepted) {
            result.outcome = Outcome::kConvertError;
            result.badText = i;
            return result;
        }
        Number x;
        SetExt(x, conversion.value);
        if (!StoreInto(stored, x)) {
            result.outcome = Outcome::kOverflow;
            return result;
        }
        write(i, stored);
        mpfr_set(coefficients[i], stored, MPFR_RNDN);
    }
    Number& a = coefficients[0];
    Number& b = coefficients[1];
    Number& c = coefficients[2];

    // 2. d = ext(ext(b·b) − ext(ext(4a)·c)); 4a is exact.
    Number t1, t2, work;
    Mul(t1, b, b);
    mpfr_mul_2ui(t2, a, 2, MPFR_RNDN);
    Mul(t2, t2, c);
    Sub(work, t1, t2);
    if (!StoreInto(stored, work)) {
        result.outcome = Outcome::kOverflow;
        return result;
    }
    Number d;
    mpfr_set(d, stored, MPFR_RNDN);
    const std::uint64_t dBits = DoubleBits(d);
    result.dStored = true;
    result.d = dBits;

    // 3. Negative zero is not below zero.
    if (mpfr_sgn(static_cast<mpfr_srcptr>(d)) < 0) {
        result.outcome = Outcome::kNoRoots;
        result.text = "Для данных начальных значений не возможно найти квадратные корни.";
        return result;
    }

    // 4-5. r = ext(√d); x1 = ext(ext(r − b) / 2a).
    Number r, q;
    Rounded(r, mpfr_sqrt(r, d, MPFR_RNDN));
    Sub(work, r, b);
    mpfr_mul_2ui(q, a, 1, MPFR_RNDN);
    if (mpfr_zero_p(q)) {
        result.outcome = mpfr_zero_p(work) ? Outcome::kInvalidOp : Outcome::kZeroDivide;
        return result;
    }
    Div(work, work, q);
    if (!StoreInto(stored, work)) {
        result.outcome = Outcome::kOverflow;
        return result;
    }
    write(Calculation::kX1, stored);

    // 6. The scaled root; the product with 10000 is exact, the store rounds.
    Number x1;
    mpfr_mul_ui(x1, stored, 10000, MPFR_RNDN);
    if (!StoreInto(stored, x1)) {
        result.outcome = Outcome::kOverflow;
        return result;
    }
    write(Calculation::kX1, stored);

    // 7. To a signed 64-bit integer, ties to even; -2^63 itself passes.
    if (mpfr_cmp_si_2exp(stored, 1, 63) >= 0 || mpfr_cmp_si_2exp(stored, -1, 63) < 0) {
        result.outcome = Outcome::kInvalidOp;
        return result;
    }
    mpfr_roundeven(x1, stored);
    const std::intmax_t k = mpfr_get_sj(x1, MPFR_RNDN);
    mpfr_set_sj(x1, k, MPFR_RNDN);  // an integer has no negative zero
    StoreInto(stored, x1);
    write(Calculation::kX1, stored);

    // 8. Unscaling.
    mpfr_set(x1, stored, MPFR_RNDN);
    Rounded(x1, mpfr_div_ui(x1, x1, 10000, MPFR_RNDN));
    StoreInto(stored, x1);
    write(Calculation::kX1, stored);
    const std::uint64_t x1Bits = DoubleBits(stored);

    // 9. x2 = ext(ext(−b − r) / 2a).
    mpfr_neg(work, b, MPFR_RNDN);
    Sub(work, work, r);
    Div(work, work, q);
    if (!StoreInto(stored, work)) {
        result.outcome = Outcome::kOverflow;
        return result;
    }
    write(Calculation::kX2, stored);
    const std::uint64_t x2Bits = DoubleBits(stored);

    // 10-11. The texts, joined with the labels and lone carriage returns.
    result.outcome = Outcome::kRoots;
    result.text = "Дискриминант равен " + DisplayDouble(dBits, separator) + "\rx1= " +
                  DisplayDouble(x1Bits, separator) + "\rx2= " + DisplayDouble(x2Bits, separator);
    return result;
}

}  // namespace roots::oracle
