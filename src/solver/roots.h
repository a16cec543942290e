// The root calculation behind the calculate button: three coefficient texts to
// the text of the result area, in extended arithmetic under the arithmetic
// mode, with the textbook formula
//   d = b·b − 4·a·c,  x1 = (√d − b) / (2a) rounded to 4 decimals,
//   x2 = (−b − √d) / (2a).
// How it ended is a value: the roots, no roots, or an error with its kind and
// message.
//
//   "1", "10", "3"  -> Roots,   "Дискриминант равен 88\rx1= -0.3096\rx2= -9.69041575982343"
//   "1", "1", "1"   -> NoRoots, the no-roots message
//   "0", "5", "3"   -> Error EInvalidOp (0/0)
//   "0", "-5", "3"  -> Error EZeroDivide
//   "1e309", ...    -> Error EOverflow (storing a)
//   "x", ...        -> Error EConvertError, "'x' is not a valid floating point value"
//
// Texts are UTF-8; lines are separated by a lone carriage return.
#pragma once

#include "numtext/regional_settings.h"
#include "solver/errors.h"

#include <cstdint>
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

struct Outcome {
    enum class Status : std::uint8_t { Roots, NoRoots, Error };

    // Where one number's text lies in text.
    struct Span {
        std::uint8_t offset = 0;
        std::uint8_t length = 0;
    };

    Status status = Status::Roots;
    ErrorKind kind = ErrorKind::EConvertError;  // when status is Error
    // How many of the values' a, b, c, x1, x2 the calculation stored, in that
    // order; x1 counts from its first store.
    std::uint8_t written = 0;
    bool dStored = false;  // whether d was stored (after c, before x1)
    double d = 0;          // the stored discriminant, when dStored
    // Roots, NoRoots: what the result area shows. Error: the error's message,
    // without the full stop the error display adds.
    std::string text;
    // Roots: the texts of d, x1 and x2 in text, so that a caller that wants
    // them apart need not find them by the labels.
    Span numbers[3];

    std::string_view NumberText(std::size_t i) const {
        return std::string_view(text).substr(numbers[i].offset, numbers[i].length);
    }
};

// Runs one calculation under the arithmetic mode (set up by
// FloatingPointSetup), reading and writing numbers with separator. Throws
// nothing. After an arithmetic error the floating-point set-up has run again;
// after any outcome the arithmetic mode is in force and the status holds no
// reported condition.
Outcome SolveQuadratic(RootValues& values, std::string_view textA, std::string_view textB,
                       std::string_view textC, char separator);

// The same, with the result text written into the storage of recycled (the
// text of an earlier outcome, say): a caller that solves again and again
// saves an allocation per calculation.
Outcome SolveQuadratic(RootValues& values, std::string_view textA, std::string_view textB,
                       std::string_view textC, char separator, std::string recycled);

}  // namespace roots
