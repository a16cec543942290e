#include "solver/roots.h"

#include "numtext/coefficient_text.h"
#include "numtext/display_text.h"
#include "solver/arithmetic_mode.h"

#include <cstddef>
#include <cstring>
#include <optional>
#include <utility>

namespace roots {
namespace {

// The outcomes of failures are built out of line, away from the registers of
// the calculation.
// written counts a, b, c, x1, x2; d is passed once it is stored.
[[gnu::cold, gnu::noinline]] Outcome Failure(ErrorKind kind, std::string message, std::uint8_t written,
                                             std::optional<double> d = std::nullopt) {
    Outcome outcome;
    outcome.status = Outcome::Status::Error;
    outcome.kind = kind;
    outcome.text = std::move(message);
    outcome.written = written;
    outcome.dStored = d.has_value();
    outcome.d = d.value_or(0);
    return outcome;
}

[[gnu::cold, gnu::noinline]] Outcome ArithmeticFailure(unsigned reported, std::uint8_t written,
                                                       std::optional<double> d = std::nullopt) {
    const ErrorKind kind = *TakeReportedConditions(reported);
    return Failure(kind, std::string(ArithmeticErrorMessage(kind)), written, d);
}

Outcome NoRoots(double d) {
    Outcome outcome;
    outcome.status = Outcome::Status::NoRoots;
    outcome.text = kNoRootsMessage;
    outcome.written = 3;
    outcome.dStored = true;
    outcome.d = d;
    return outcome;
}

// Both forms of SolveQuadratic, each compiled with its own copy: passing an
// empty string for recycled cost the plain form about 4% natively.
template <bool kRecycles>
[[gnu::always_inline]] inline Outcome Solve(RootValues& values, std::string_view textA, std::string_view textB,
                                            std::string_view textC, char separator, std::string* recycled) {
    // Each step computes with plain operations and ends in a checked store or
    // rounding: a condition raised anywhere in the step surfaces there, before
    // anything is written. The first conversion leaves the status clear.

    // 1. Coefficients: each box is read only after the previous one is stored.
    const std::string_view texts[3] = {textA, textB, textC};
    double* const coefficients[3] = {&values.a, &values.b, &values.c};
    for (std::uint8_t i = 0; i < 3; ++i) {
        const std::optional<Extended> v = CoefficientTextToNumber(texts[i], separator);
        if (!v) return Failure(ErrorKind::EConvertError, ConvertErrorMessage(texts[i]), i);
        if (const unsigned reported = checked::StoreToDouble(*v, *coefficients[i]))
            return ArithmeticFailure(reported, i);
    }
    const Extended a = FromDouble(values.a);
    const Extended b = FromDouble(values.b);
    const Extended c = FromDouble(values.c);

    // 2. Discriminant; 4·a is exact.
    double d = 0;
    if (const unsigned reported = checked::StoreToDouble(Sub(Mul(b, b), Mul(Mul(FromInt64(4), a), c)), d))
        return ArithmeticFailure(reported, 3);

    // 3. Negative zero is not below zero.
    if (d < 0) return NoRoots(d);

    // 4-5. First root; 2·a is exact, and zero when a is (0/0 or division by zero).
    const Extended r = Sqrt(FromDouble(d));
    const Extended q = Mul(FromInt64(2), a);
    if (const unsigned reported = checked::StoreToDouble(Div(Sub(r, b), q), values.x1))
        return ArithmeticFailure(reported, 3, d);

    // 6-8. Four decimals: the tie rule applies to the scaled value as a double.
    // Storing k and k / 10000 is exact and cannot fail.
    const Extended scale = FromInt64(10000);
    if (const unsigned reported = checked::StoreToDouble(Mul(FromDouble(values.x1), scale), values.x1))
        return ArithmeticFailure(reported, 4, d);
    std::int64_t k = 0;
    if (const unsigned reported = checked::RoundToInt64(FromDouble(values.x1), k))
        return ArithmeticFailure(reported, 4, d);
    values.x1 = StoreToDouble(FromInt64(k));
    values.x1 = StoreToDouble(Div(FromDouble(values.x1), scale));

    // 9. Second root. Taking the square root of d again gives r once more.
    if (const unsigned reported = checked::StoreToDouble(Div(Sub(Negate(b), r), q), values.x2))
        return ArithmeticFailure(reported, 4, d);

    // 10-11. The texts, all with the same separator, laid out in one buffer
    // and copied into the outcome once: appending piece by piece costs a
    // call and a length check per piece.
    constexpr std::size_t kLongestText = kDiscriminantLabel.size() + kFirstRootLabel.size() +
                                         kSecondRootLabel.size() + 2 + 3 * kMaxDisplayTextLength;
    char buffer[kLongestText];
    char* p = buffer;
    const auto append = [&p](std::string_view piece) {
        std::memcpy(p, piece.data(), piece.size());
        p += piece.size();
    };
    Outcome outcome;
    const auto appendNumber = [&p, &buffer, separator](double value, Outcome::Span& span) {
        const std::size_t length = LayOutDisplayText(DecomposeForDisplay(value), separator, p);
        span = {static_cast<std::uint8_t>(p - buffer), static_cast<std::uint8_t>(length)};
        p += length;
    };
    static_assert(kLongestText <= 255, "the spans hold offsets into the result text in a byte");
    append(kDiscriminantLabel);
    appendNumber(d, outcome.numbers[0]);
    *p++ = kLineSeparator;
    append(kFirstRootLabel);
    appendNumber(values.x1, outcome.numbers[1]);
    *p++ = kLineSeparator;
    append(kSecondRootLabel);
    appendNumber(values.x2, outcome.numbers[2]);

    outcome.written = 5;
    outcome.dStored = true;
    outcome.d = d;
    if constexpr (kRecycles) outcome.text = std::move(*recycled);
    outcome.text.assign(buffer, static_cast<std::size_t>(p - buffer));
    return outcome;
}

}  // namespace

Outcome SolveQuadratic(RootValues& values, std::string_view textA, std::string_view textB,
                       std::string_view textC, char separator) {
    return Solve<false>(values, textA, textB, textC, separator, nullptr);
}

Outcome SolveQuadratic(RootValues& values, std::string_view textA, std::string_view textB,
                       std::string_view textC, char separator, std::string recycled) {
    return Solve<true>(values, textA, textB, textC, separator, &recycled);
}

}  // namespace roots
