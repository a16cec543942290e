// The root calculation behind the calculate button: three coefficient texts to
// the text of the result area, in extended arithmetic under the arithmetic
// mode, with the textbook formula
//   d = b·b − 4·a·c,  x1 = (√d − b) / (2a) rounded to 4 decimals,
//   x2 = (−b − √d) / (2a).
//
//   "1", "10", "3"  -> "Дискриминант равен 88\rx1= -0.3096\rx2= -9.69041575982343"
//   "1", "1", "1"   -> the no-roots message
//   "0", "5", "3"   -> throws EInvalidOp (0/0)
//   "0", "-5", "3"  -> throws EZeroDivide
//   "1e309", ...    -> throws EOverflow (storing a)
//   "x", ...        -> throws EConvertError
//
// Texts are UTF-8; lines are separated by a lone carriage return.
#pragma once

#include "numtext/regional_settings.h"

#include <string>
#include <string_view>

namespace roots {

inline constexpr std::string_view kDiscriminantLabel = "Дискриминант равен ";
inline constexpr std::string_view kFirstRootLabel = "x1= ";
inline constexpr std::string_view kSecondRootLabel = "x2= ";
inline constexpr char kLineSeparator = '\r';
inline constexpr std::string_view kNoRootsMessage =
    "Для данных начальных значений не возможно найти квадратные корни.";

// The values a calculation writes, in the order it writes them. A failing
// step stores nothing, so after an error they show how far it got.
struct RootValues {
    double a = 0;
    double b = 0;
    double c = 0;
    double x1 = 0;
    double x2 = 0;
};

struct RootsResult {
    bool hasRoots = false;  // false: text is the no-roots message
    std::string text;       // what the result area shows
};

// Runs one calculation under the arithmetic mode (set up by
// FloatingPointSetup). Throws EConvertError, EInvalidOp, EZeroDivide or
// EOverflow from the failing step; after an arithmetic error the
// floating-point set-up has run again.
RootsResult SolveQuadratic(RootValues& values, std::string_view textA, std::string_view textB,
                           std::string_view textC, char separator = DecimalSeparator());

}  // namespace roots
