#include "numtext/coefficient_text.h"

#include "numtext/decimal_digits.h"
#include "numtext/power_of_ten.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace roots {
namespace {

// All conditions masked, 64-bit significand, round to nearest even.
constexpr std::uint16_t kConversionControlWord = 0x137F;

constexpr int kExponentStop = 500;

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// The value of the eight bytes at p (the first digit the most significant)
// when they are all digits, else kNotEightDigits. Long mantissas are read
// eight digits at a time.
constexpr std::uint64_t kNotEightDigits = ~0ULL;

std::uint64_t EightDigits(const char* p) {
    if constexpr (std::endian::native != std::endian::little) return kNotEightDigits;
    std::uint64_t word;
    std::memcpy(&word, p, 8);  // the first digit in the lowest byte
    // Each byte 0x30..0x39: high half 3, and adding 6 does not carry into it.
    constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ULL;
    if ((word & kHigh) != 0x3030303030303030ULL || ((word + 0x0606060606060606ULL) & kHigh) != 0x3030303030303030ULL)
        return kNotEightDigits;
    // Pairs, then fours, then the eight, combined in the one word.
    word = ((word & 0x0F0F0F0F0F0F0F0FULL) * (10 * 256 + 1)) >> 8;
    word = ((word & 0x00FF00FF00FF00FFULL) * (100 * 65536 + 1)) >> 16;
    return ((word & 0x0000FFFF0000FFFFULL) * (10000ULL * 4294967296ULL + 1)) >> 32;
}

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

// A text split into the pieces of the syntax.
struct ParsedText {
    Mantissa mantissa;
    bool negative = false;
    std::int32_t n = 0;  // E - F, clamped to the scaling bound (beyond it the result is fixed)
    // The first digits of the mantissa, up to kExactDigits of them, as an
    // integer: read on the way, so that the integer path starts from them.
    std::uint64_t leading = 0;
};

// The digits from p on, the first `exact` of them also accumulated into
// leading; returns where they end. Inlined, as Parse is: through a call,
// leading would go through memory, and a call costs as much as reading a
// short text.
[[gnu::always_inline]] inline const char* TakeDigits(const char* p, const char* end, std::size_t exact,
                                                     std::uint64_t& leading) {
    // In a local: a store through the reference might change the text, as far
    // as the compiler knows, and would be made digit by digit.
    std::uint64_t value = leading;
    const char* const exactEnd = static_cast<std::size_t>(end - p) < exact ? end : p + exact;
    for (std::uint64_t eight; exactEnd - p >= 8 && (eight = EightDigits(p)) != kNotEightDigits; p += 8)
        value = value * 100000000 + eight;
    for (; p != exactEnd && IsDigit(*p); ++p) value = value * 10 + static_cast<unsigned>(*p - '0');
    while (end - p >= 8 && EightDigits(p) != kNotEightDigits) p += 8;
    while (p != end && IsDigit(*p)) ++p;
    leading = value;
    return p;
}

// The pieces of text; false when it does not follow the syntax.
[[gnu::always_inline]] inline bool Parse(std::string_view text, char separator, ParsedText& parsed) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end && *p == ' ') ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';

    std::uint64_t leading = 0;
    const char* const integerBegin = p;
    p = TakeDigits(p, end, kExactDigits, leading);
    const auto integerCount = static_cast<std::size_t>(p - integerBegin);
    const char* fractionBegin = p;
    bool hasSeparator = false;
    if (p != end && *p == separator) {
        hasSeparator = true;
        fractionBegin = ++p;
        p = TakeDigits(p, end, integerCount < kExactDigits ? kExactDigits - integerCount : 0, leading);
    }
    const auto fractionCount = static_cast<std::size_t>(p - fractionBegin);
    if (integerCount == 0 && !hasSeparator) return false;

    int exponent = 0;
    if (p != end && (*p == 'E' || *p == 'e')) {
        ++p;
        bool exponentNegative = false;
        if (p != end && (*p == '+' || *p == '-')) exponentNegative = *p++ == '-';
        while (p != end && IsDigit(*p) && exponent < kExponentStop) exponent = exponent * 10 + (*p++ - '0');
        if (exponentNegative) exponent = -exponent;
    }
    while (p != end && *p == ' ') ++p;
    if (p != end) return false;

    std::int64_t n = exponent - static_cast<std::int64_t>(fractionCount);
    if (n < -kScalingBound) n = -kScalingBound;
    parsed.mantissa = {{integerBegin, integerCount}, {fractionBegin, fractionCount}};
    parsed.negative = negative;
    parsed.n = static_cast<std::int32_t>(n);
    parsed.leading = leading;
    return true;
}

// The conversion in integer arithmetic (numtext/decimal_digits.h and
// extended/integer_rounding.h), into
// v (a significand of 0 for zero); false where the unit must decide.
bool ConvertByIntegers(const ParsedText& parsed, NormalExtended& v) {
    if (parsed.n <= -kScalingBound) return false;
    if (!DigitsToNormalFast(parsed.mantissa.integerDigits, parsed.mantissa.fractionDigits, parsed.leading, v))
        return false;
    // Zero times or over any table entry is +0.
    if (v.significand == 0) return true;
    return ForEachPowerOfTenFactor(parsed.n,
                                   [&v](NormalExtended factor, bool divide) { return ScaleFast(v, factor, divide); });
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
    return Extended::FromBits(static_cast<std::uint16_t>(sign | (v.exponent + kExponentBias)), v.significand);
}

namespace detail {
std::optional<Extended> CoefficientTextToNumberByUnit(std::string_view text, char separator) {
    ParsedText parsed;
    if (!Parse(text, separator, parsed)) return Reject();
    return ConvertByUnit(parsed);
}
}  // namespace detail

bool IsAllowedSeparator(unsigned char byte) {
    if (byte >= 0x80) return true;
    if (byte <= 0x20 || byte == 0x7F) return false;  // control bytes and the blank
    if (byte >= '0' && byte <= '9') return false;
    return byte != 'E' && byte != 'e' && byte != '+' && byte != '-';
}

}  // namespace roots
