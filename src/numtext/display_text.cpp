#include "numtext/display_text.h"

#include "numtext/power_of_ten.h"

namespace roots {
namespace {

constexpr int kPrecision = 15;
constexpr int kScaledDigits = 18;
constexpr std::int64_t kScaledBound = 1'000'000'000'000'000'000;  // 10^18
constexpr std::int64_t kScaledFloor = 100'000'000'000'000'000;    // 10^17
constexpr int kLargestPlainExponent = 15;
constexpr int kSmallestPlainExponent = -3;

// floor(e2 · log10(2)) + 1, from below: 19728 / 2^16 = 0.301025390625. The
// shift of a negative product rounds towards minus infinity.
int EstimateDecimalExponent(int e2) { return ((e2 * 19728) >> 16) + 1; }

Extended ScaledInteger(Extended magnitude, int decimalExponent) {
    return RoundToIntegral(ScaleByPowerOfTen(magnitude, kScaledDigits - decimalExponent));
}

// Writes n as exactly 18 digits, leading zeros included.
void WriteEighteenDigits(std::uint64_t n, char* out) {
    for (int i = kScaledDigits - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + n % 10);
        n /= 10;
    }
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

DecimalForm DecomposeForDisplay(Extended v) {
    DecimalForm form;
    const unsigned exponentField = v.ExponentField();
    const bool integerBit = (v.Significand() >> 63) != 0;
    if (exponentField == 0) return form;  // zeros, and the extended denormals
    if (exponentField == 0x7FFF || !integerBit) {
        // An unnormal (integer bit clear) is no number the unit computes with.
        if (v.IsInfinite()) {
            form.exponent = DecimalForm::kInfinity;
            form.negative = v.SignBit();
        } else {
            form.exponent = DecimalForm::kNaN;
        }
        return form;
    }

    int exponent = EstimateDecimalExponent(static_cast<int>(exponentField) - 16383);
    const Extended magnitude = Abs(v);
    Extended x = ScaledInteger(magnitude, exponent);
    // The estimate can be one too high (for doubles: base-2 exponents -877 and
    // -681); scale again from |v| so the first digit is never 0.
    if (x < FromInt64(kScaledFloor)) x = ScaledInteger(magnitude, --exponent);
    if (x >= FromInt64(kScaledBound)) {
        x = Div(x, FromInt64(10));
        ++exponent;
    }
    auto n = static_cast<std::uint64_t>(RoundToInt64(x));
    if (n >= static_cast<std::uint64_t>(kScaledBound)) {  // not reached from a double
        n /= 10;
        ++exponent;
    }

    char d[kScaledDigits];
    WriteEighteenDigits(n, d);
    int count = kPrecision;
    if (d[kPrecision] >= '5') {
        // Increment the 15th digit; a digit passing 9 is dropped and carries.
        while (count > 0 && d[count - 1] == '9') --count;
        if (count == 0) {
            d[0] = '1';
            count = 1;
            ++exponent;
        } else {
            ++d[count - 1];
        }
    } else {
        while (count > 0 && d[count - 1] == '0') --count;
    }

    form.exponent = static_cast<std::int16_t>(exponent);
    form.negative = v.SignBit();
    form.digitCount = static_cast<std::uint8_t>(count);
    for (int i = 0; i < count; ++i) form.digits[i] = d[i];
    return form;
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

std::string NumberToDisplayText(Extended v, char separator) {
    char buffer[64];
    const std::size_t length = LayOutDisplayText(DecomposeForDisplay(v), separator, buffer);
    return std::string(buffer, length);
}

}  // namespace roots
