#include "solver/roots.h"

#include "numtext/coefficient_text.h"
#include "numtext/display_text.h"
#include "solver/arithmetic_mode.h"

namespace roots {

RootsResult SolveQuadratic(RootValues& values, std::string_view textA, std::string_view textB,
                           std::string_view textC, char separator) {
    // 1. Coefficients: each box is read only after the previous one is stored.
    values.a = checked::StoreToDouble(CoefficientTextToNumber(textA, separator));
    values.b = checked::StoreToDouble(CoefficientTextToNumber(textB, separator));
    values.c = checked::StoreToDouble(CoefficientTextToNumber(textC, separator));
    const Extended a = FromDouble(values.a);
    const Extended b = FromDouble(values.b);
    const Extended c = FromDouble(values.c);

    // 2. Discriminant; 4·a is exact.
    const Extended t1 = checked::Mul(b, b);
    const Extended t2 = checked::Mul(checked::Mul(FromInt64(4), a), c);
    const double d = checked::StoreToDouble(checked::Sub(t1, t2));

    // 3. Negative zero is not below zero.
    if (d < 0) return {false, std::string(kNoRootsMessage)};

    // 4-5. First root; 2·a is exact, and zero when a is.
    const Extended r = checked::Sqrt(FromDouble(d));
    const Extended q = checked::Mul(FromInt64(2), a);
    values.x1 = checked::StoreToDouble(checked::Div(checked::Sub(r, b), q));

    // 6-8. Four decimals: the tie rule applies to the scaled value as a double.
    const Extended scale = FromInt64(10000);
    values.x1 = checked::StoreToDouble(checked::Mul(FromDouble(values.x1), scale));
    values.x1 = checked::StoreToDouble(FromInt64(checked::RoundToInt64(FromDouble(values.x1))));
    values.x1 = checked::StoreToDouble(checked::Div(FromDouble(values.x1), scale));

    // 9. Second root, from a second square root of the stored d.
    const Extended r2 = checked::Sqrt(FromDouble(d));
    values.x2 = checked::StoreToDouble(checked::Div(checked::Sub(Negate(b), r2), q));

    // 10-11. The texts, all with the same separator.
    RootsResult result{true, {}};
    std::string& text = result.text;
    text.reserve(kDiscriminantLabel.size() + kFirstRootLabel.size() + kSecondRootLabel.size() + 2 +
                 3 * kMaxDisplayTextLength);
    text += kDiscriminantLabel;
    text += NumberToDisplayText(FromDouble(d), separator);
    text += kLineSeparator;
    text += kFirstRootLabel;
    text += NumberToDisplayText(FromDouble(values.x1), separator);
    text += kLineSeparator;
    text += kSecondRootLabel;
    text += NumberToDisplayText(FromDouble(values.x2), separator);
    return result;
}

}  // namespace roots
