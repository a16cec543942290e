#include "numtext/display_text.h"

#include "numtext/power_of_ten.h"

#include <array>
#include <bit>
#include <cstring>

namespace roots {
namespace {

constexpr int kPrecision = 15;
constexpr int kScaledDigits = 18;
constexpr std::int64_t kScaledBound = 1'000'000'000'000'000'000;  // 10^18
constexpr std::int64_t kScaledFloor = 100'000'000'000'000'000;    // 10^17
constexpr int kLargestPlainExponent = 15;
constexpr int kSmallestPlainExponent = -3;

// "00" "01" ... "99"
constexpr auto kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

void WritePair(unsigned n, char* out) { std::memcpy(out, &kDigitPairs[2 * n], 2); }

// Writes n < 10^4 as exactly 4 digits.
void WriteFourDigits(unsigned n, char* out) {
    WritePair(n / 100, out);
    WritePair(n % 100, out + 2);
}

// Writes n < 10^9 as exactly 9 digits, leading zeros included; the pieces
// are independent, so they are worked out side by side.
void WriteNineDigits(std::uint32_t n, char* out) {
    out[0] = static_cast<char>('0' + n / 100'000'000);
    const std::uint32_t rest = n % 100'000'000;
    WriteFourDigits(rest / 10'000, out + 1);
    WriteFourDigits(rest % 10'000, out + 5);
}

// Writes n < 10^6 as exactly 6 digits.
void WriteSixDigits(std::uint32_t n, char* out) {
    WritePair(n / 10'000, out);
    WriteFourDigits(n % 10'000, out + 2);
}

char* WriteUnsigned(unsigned n, char* out) {
    char reversed[10];
    int count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (count > 0) *out++ = reversed[--count];
    return out;
}

}  // namespace

namespace {

// X of the procedure: |v| scaled by 10^(18 - exponent), rounded to an integer.
// With e2 the base-2 exponent, |v| < 2^(e2+1), and the estimate's multiplier
// falls short of log10(2) by less than 1.5e-5 of it, which over the whole
// extended range (|e2| < 16384) costs at most a factor 2^0.25 = 1.19, so
// 10^exponent > 0.84 · 2^e2 and y < 2.4 · 10^18 < 2^62. The rounding can
// therefore go straight to a 64-bit integer, which gives the same value as
// rounding within the extended format.
std::int64_t ScaledInteger(Extended magnitude, int exponent) {
    return RoundToInt64(ScaleByPowerOfTen(magnitude, kScaledDigits - exponent));
}

// The decomposition of a finite non-zero value with base-2 exponent e2.
DecimalForm DecomposeFinite(Extended magnitude, int e2, bool negative) {
    int exponent = EstimateDecimalExponent(e2);
    std::int64_t x = ScaledInteger(magnitude, exponent);
    // The estimate can be one too high (for doubles: base-2 exponents -877 and
    // -681); scale again from |v| so the first digit is never 0.
    if (x < kScaledFloor) x = ScaledInteger(magnitude, --exponent);

    // At or above 10^18: X / 10, rounded to extended, then to an integer;
    // n < 2.4 · 10^17 then, and below 10^18 in every case.
    auto n = static_cast<std::uint64_t>(x);
    if (x >= kScaledBound) {
        n = static_cast<std::uint64_t>(RoundToInt64(Div(FromInt64(x), FromInt64(10))));
        ++exponent;
    }

    // Rounding to 15 digits, D16 alone deciding. Incrementing the 15 digits
    // and then dropping trailing zeros is the same as carrying past every 9
    // and dropping it; a carry past D1 leaves "1" and one more decade. The
    // digits are worked out from two halves of nine, in 32-bit arithmetic:
    // where there is no 64-bit multiply-high (WebAssembly) every 64-bit
    // division by a constant is a division instruction.
    auto upper = static_cast<std::uint32_t>(n / 1'000'000'000);                   // D1..D9
    const auto lower = static_cast<std::uint32_t>(n - std::uint64_t{upper} * 1'000'000'000);  // D10..D18
    std::uint32_t last = lower / 1000;                                             // D10..D15
    if (lower / 100 % 10 >= 5 && ++last == 1'000'000) {
        last = 0;
        if (++upper == 1'000'000'000) {
            upper = 100'000'000;
            ++exponent;
        }
    }

    DecimalForm form;
    WriteNineDigits(upper, form.digits);
    WriteSixDigits(last, form.digits + 9);
    int count = kPrecision;
    while (count > 0 && form.digits[count - 1] == '0') --count;
    form.exponent = static_cast<std::int16_t>(exponent);
    form.negative = negative;
    form.digitCount = static_cast<std::uint8_t>(count);
    return form;
}

DecimalForm NonFinite(bool infinite, bool negative) {
    DecimalForm form;
    form.exponent = infinite ? DecimalForm::kInfinity : DecimalForm::kNaN;
    form.negative = infinite && negative;
    return form;
}

}  // namespace

DecimalForm DecomposeForDisplay(double d) {
    const auto bits = __builtin_bit_cast(std::uint64_t, d);
    const bool negative = (bits >> 63) != 0;
    const int exponentField = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);

    if (exponentField == 0x7FF) return NonFinite(fraction == 0, negative);
    if (exponentField == 0 && fraction == 0) return DecimalForm();
    // A denormal double is a normal extended value.
    const int e2 = exponentField != 0 ? exponentField - 1023 : -1074 + (63 - std::countl_zero(fraction));
    return DecomposeFinite(Abs(FromDouble(d)), e2, negative);
}

std::size_t LayOutDisplayText(const DecimalForm& form, char separator, char* out) {
    char* p = out;
    const auto append = [&p](const char* text) {
        while (*text != '\0') *p++ = *text++;
    };
    if (form.exponent == DecimalForm::kNaN) {
        append("NAN");
        return static_cast<std::size_t>(p - out);
    }
    if (form.negative) *p++ = '-';
    if (form.exponent == DecimalForm::kInfinity) {
        append("INF");
        return static_cast<std::size_t>(p - out);
    }

    const int e = form.exponent;
    const int count = form.digitCount;
    if (e >= kSmallestPlainExponent && e <= kLargestPlainExponent) {
        if (e <= 0) {
            *p++ = '0';
            if (count > 0) {
                *p++ = separator;
                for (int i = 0; i < -e; ++i) *p++ = '0';
                for (int i = 0; i < count; ++i) *p++ = form.digits[i];
            }
        } else {
            for (int i = 0; i < e; ++i) *p++ = i < count ? form.digits[i] : '0';
            if (count > e) {
                *p++ = separator;
                for (int i = e; i < count; ++i) *p++ = form.digits[i];
            }
        }
    } else {
        *p++ = form.digits[0];
        if (count > 1) {
            *p++ = separator;
            for (int i = 1; i < count; ++i) *p++ = form.digits[i];
        }
        *p++ = 'E';
        const int shown = e - 1;
        if (shown < 0) *p++ = '-';
        p = WriteUnsigned(static_cast<unsigned>(shown < 0 ? -shown : shown), p);
    }
    return static_cast<std::size_t>(p - out);
}

std::string NumberToDisplayText(double d, char separator) {
    char buffer[kMaxDisplayTextLength];
    return std::string(buffer, LayOutDisplayText(DecomposeForDisplay(d), separator, buffer));
}

}  // namespace roots
