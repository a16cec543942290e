#include "solver/roots.h"

#include "numtext/coefficient_text.h"
#include "numtext/display_text.h"
#include "solver/arithmetic_mode.h"

namespace roots {

RootsResult SolveQuadratic(RootValues& values, std::string_view textA, std::string_view textB,
                           std::string_view textC, char separator) {
    // Each step computes with plain operations and ends in a checked store or
    // rounding: a condition raised anywhere in the step surfaces there, before
    // anything is written. The first conversion leaves the status clear.

    // 1. Coefficients: each box is read only after the previous one is stored.
    values.a = checked::StoreToDouble(CoefficientTextToNumber(textA, separator));
    values.b = checked::StoreToDouble(CoefficientTextToNumber(textB, separator));
    values.c = checked::StoreToDouble(CoefficientTextToNumber(textC, separator));
    const Extended a = FromDouble(values.a);
    const Extended b = FromDouble(values.b);
    const Extended c = FromDouble(values.c);

    // 2. Discriminant; 4·a is exact.
    const double d = checked::StoreToDouble(Sub(Mul(b, b), Mul(Mul(FromInt64(4), a), c)));

    // 3. Negative zero is not below zero.
    if (d < 0) return {false, std::string(kNoRootsMessage)};

    // 4-5. First root; 2·a is exact, and zero when a is (0/0 or division by zero).
    const Extended r = Sqrt(FromDouble(d));
    const Extended q = Mul(FromInt64(2), a);
    values.x1 = checked::StoreToDouble(Div(Sub(r, b), q));

    // 6-8. Four decimals: the tie rule applies to the scaled value as a double.
    const Extended scale = FromInt64(10000);
    values.x1 = checked::StoreToDouble(Mul(FromDouble(values.x1), scale));
    values.x1 = checked::StoreToDouble(FromInt64(checked::RoundToInt64(FromDouble(values.x1))));
    values.x1 = checked::StoreToDouble(Div(FromDouble(values.x1), scale));

    // 9. Second root. Taking the square root of d again gives r once more.
    values.x2 = checked::StoreToDouble(Div(Sub(Negate(b), r), q));

    // 10-11. The texts, all with the same separator.
    RootsResult result{true, {}};
    std::string& text = result.text;
    text.reserve(kDiscriminantLabel.size() + kFirstRootLabel.size() + kSecondRootLabel.size() + 2 +
                 3 * kMaxDisplayTextLength);
    const auto appendNumber = [&text, separator](double value) {
        char buffer[kMaxDisplayTextLength];
        text.append(buffer, LayOutDisplayText(DecomposeForDisplay(value), separator, buffer));
    };
    text += kDiscriminantLabel;
    appendNumber(d);
    text += kLineSeparator;
    text += kFirstRootLabel;
    appendNumber(values.x1);
    text += kLineSeparator;
    text += kSecondRootLabel;
    appendNumber(values.x2);
    return result;
}

}  // namespace roots
