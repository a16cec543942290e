#include "numtext/coefficient_text.h"

#include "extended/decimal_fast_path.h"
#include "numtext/power_of_ten.h"

#include <bit>
#include <cstddef>
#include <cstdint>

namespace roots {
namespace {

// All conditions masked, 64-bit significand, round to nearest even.
constexpr std::uint16_t kConversionControlWord = 0x137F;

constexpr int kExponentStop = 500;

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }


// The digits of the mantissa, split by the separator.
struct Mantissa {
    std::string_view integerDigits;
    std::string_view fractionDigits;
};

// Accumulates the digits: v = ext(ext(v * 10) + d) for each. While the exact
// value stays below 2^64 each step is exact, so those digits go through an
// integer first; the rounded steps start where exactness would end.
Extended AccumulateDigits(const Mantissa& mantissa) {
    std::uint64_t exact = 0;
    Extended v;
    bool rounding = false;
    const Extended ten = FromInt64(10);
    for (const std::string_view digits : {mantissa.integerDigits, mantissa.fractionDigits}) {
        for (const char ch : digits) {
            const auto d = static_cast<std::uint64_t>(ch - '0');
            if (!rounding) {
                if (exact <= (UINT64_MAX - d) / 10) {
                    exact = exact * 10 + d;
                    continue;
                }
                v = FromUint64(exact);
                rounding = true;
            }
            v = Add(Mul(v, ten), FromInt64(static_cast<std::int64_t>(d)));
        }
    }
    return rounding ? v : FromUint64(exact);
}

// A rejected text leaves the status clear, as the other paths do.
std::nullopt_t Reject() {
    if (Status() != 0) ClearStatus();
    return std::nullopt;
}

// 19 digits always fit 64 bits.
constexpr std::size_t kExactDigits = 19;

// A text split into the pieces of the syntax.
struct ParsedText {
    Mantissa mantissa;
    bool negative = false;
    std::int32_t n = 0;  // E - F, clamped to the scaling bound (beyond it the result is fixed)
    // The first digits of the mantissa, up to kExactDigits of them, as an
    // integer: read on the way, so that the integer path starts from them.
    std::uint64_t leading = 0;
};

// The pieces of text; false when it does not follow the syntax.
bool Parse(std::string_view text, char separator, ParsedText& parsed) {
    const std::size_t size = text.size();
    std::size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < size && text[i] == ' ') ++i;
    };
    // Digits, the first `exact` of them also into parsed.leading.
    const auto takeDigits = [&](std::size_t exact) {
        const std::size_t begin = i;
        const std::size_t exactEnd = size - begin < exact ? size : begin + exact;
        for (; i < exactEnd && IsDigit(text[i]); ++i) parsed.leading = parsed.leading * 10 + static_cast<unsigned>(text[i] - '0');
        while (i < size && IsDigit(text[i])) ++i;
        return text.substr(begin, i - begin);
    };

    skipBlanks();
    if (i < size && (text[i] == '+' || text[i] == '-')) parsed.negative = text[i++] == '-';

    Mantissa& mantissa = parsed.mantissa;
    mantissa.integerDigits = takeDigits(kExactDigits);
    bool hasSeparator = false;
    if (i < size && text[i] == separator) {
        hasSeparator = true;
        ++i;
        const std::size_t integerCount = mantissa.integerDigits.size();
        mantissa.fractionDigits = takeDigits(integerCount < kExactDigits ? kExactDigits - integerCount : 0);
    }
    if (mantissa.integerDigits.empty() && !hasSeparator) return false;

    int exponent = 0;
    if (i < size && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool exponentNegative = false;
        if (i < size && (text[i] == '+' || text[i] == '-')) exponentNegative = text[i++] == '-';
        while (i < size && IsDigit(text[i]) && exponent < kExponentStop) exponent = exponent * 10 + (text[i++] - '0');
        if (exponentNegative) exponent = -exponent;
    }
    skipBlanks();
    if (i != size) return false;

    const auto fractionCount = static_cast<std::int64_t>(mantissa.fractionDigits.size());
    std::int64_t n = exponent - fractionCount;
    if (n < -kScalingBound) n = -kScalingBound;
    parsed.n = static_cast<std::int32_t>(n);
    return true;
}

// The conversion in integer arithmetic (extended/decimal_fast_path.h), into
// v (a significand of 0 for zero); false where the unit must decide.
bool ConvertByIntegers(const ParsedText& parsed, NormalExtended& v) {
    if (parsed.n <= -kScalingBound) return false;
    const Mantissa& mantissa = parsed.mantissa;
    const std::size_t count = mantissa.integerDigits.size() + mantissa.fractionDigits.size();
    if (count <= kExactDigits) {
        // Most texts: the digits are exact, and the integer is normalised.
        if (parsed.leading == 0) {
            v = {0, 0};
            return true;
        }
        const int zeros = std::countl_zero(parsed.leading);
        v = {parsed.leading << zeros, 63 - zeros};
    } else if (!AccumulateDigitsFast(mantissa.integerDigits, mantissa.fractionDigits, parsed.leading, kExactDigits, v)) {
        return false;
    }
    // Zero times or over any table entry is +0.
    if (v.significand == 0) return true;
    return ForEachPowerOfTenFactor(parsed.n, [&v](NormalExtended factor, bool divide) { return ScaleFast(v, factor, divide); });
}

std::optional<Extended> ConvertByUnit(const ParsedText& parsed) {
    // Also on a rejected text the caller gets its control word back and a
    // clear status.
    const ScopedControlWord mode(kConversionControlWord);

    // Under round to nearest an overflow always gives an infinity, and only an
    // overflow can make these finite operands infinite. (A comparison: reading
    // the fields of a value in a register is slower.)
    const Extended largest = Extended::FromBits(0x7FFE, ~0ULL);
    Extended v = AccumulateDigits(parsed.mantissa);
    bool overflow = largest < v;
    v = ScaleByPowerOfTen(v, parsed.n);
    overflow = overflow || largest < v;
    if (parsed.negative) v = Negate(v);

    if (overflow) return std::nullopt;
    return v;
}

}  // namespace

std::optional<Extended> CoefficientTextToNumber(std::string_view text, char separator) {
    ParsedText parsed;
    if (!Parse(text, separator, parsed)) return Reject();
    NormalExtended v;
    if (!ConvertByIntegers(parsed, v)) return ConvertByUnit(parsed);
    // The integer path raised nothing, but the caller may have left
    // conditions pending; every path returns with a clear status.
    if (Status() != 0) ClearStatus();
    const std::uint16_t sign = parsed.negative ? 0x8000 : 0;
    // The fields are put together once, here: built earlier, the value would
    // be stored in pieces and read back whole at once, which stalls.
    if (v.significand == 0) return Extended::FromBits(sign, 0);
    return Extended::FromBits(static_cast<std::uint16_t>(sign | (v.exponent + 16383)), v.significand);
}

namespace detail {
std::optional<Extended> CoefficientTextToNumberByUnit(std::string_view text, char separator) {
    ParsedText parsed;
    if (!Parse(text, separator, parsed)) return Reject();
    return ConvertByUnit(parsed);
}
}  // namespace detail

}  // namespace roots
