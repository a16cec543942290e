// The error kinds that end a calculation, and their messages. An error is a
// value (see Outcome in roots.h): its kind and its message, which the error
// display shows with the full stop of ErrorDisplayText.
//
//   ErrorKindName(ErrorKind::EZeroDivide)  -> "EZeroDivide"
//   ArithmeticErrorMessage(EZeroDivide)    -> "Floating point division by zero"
//   ConvertErrorMessage("1,5")             -> "'1,5' is not a valid floating point value"
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace roots {

enum class ErrorKind : std::uint8_t {
    EConvertError,  // a coefficient text that is not a number the conversion accepts
    EInvalidOp,     // 0/0, or a rounding beyond the 64-bit integers
    EZeroDivide,    // a non-zero value divided by zero
    EOverflow,      // a value too large for the double it is stored into
};

// "EConvertError", "EInvalidOp", "EZeroDivide", "EOverflow"
std::string_view ErrorKindName(ErrorKind kind);

// The message of an arithmetic error kind; empty for EConvertError, whose
// message quotes its text.
std::string_view ArithmeticErrorMessage(ErrorKind kind);

// The message of a rejected coefficient text, quoting the whole text.
std::string ConvertErrorMessage(std::string_view text);

// The text the error display shows for a message: one full stop appended,
// unless the message is empty or already ends in a character from 1 to 46
// (control characters, the blank, "!" to "-", and "." itself). The last byte
// decides, read unsigned. In UTF-8 every byte of a multi-byte character is
// above 46, so a message ending in a Cyrillic letter gets its full stop like
// one ending in a Latin letter.
//
//   "Floating point overflow" -> "Floating point overflow."
//   "ends with a stop."       -> "ends with a stop."
//   "(in brackets)"           -> "(in brackets)"
//   "ends in Ж"               -> "ends in Ж."
//   ""                        -> ""
std::string ErrorDisplayText(std::string_view message);

// Where a conversion error's message, or its display text, quotes the
// coefficient text: the bytes between the opening quote and the closing
// quote of the tail. Nothing for any other text. The tail is found at the
// end, so a quote or a copy of the tail inside the coefficient text is part
// of what is quoted.
//   "'1,5' is not a valid floating point value."  -> {1, 4}
//   "Floating point overflow."                     -> nothing
struct QuotedSpan {
    std::size_t begin;
    std::size_t end;
};
std::optional<QuotedSpan> ConvertErrorQuote(std::string_view text);

// For display only: the text with a conversion error's quoted coefficient
// text between U+2068 FIRST STRONG ISOLATE and U+2069 POP DIRECTIONAL
// ISOLATE, so that direction controls in it (U+202E) reorder that text alone
// and not the rest of the message. Any other text is returned as it is.
// What is copied or read out stays the text without the two marks.
inline constexpr std::string_view kFirstStrongIsolate = "\xE2\x81\xA8";  // U+2068
inline constexpr std::string_view kPopDirectionalIsolate = "\xE2\x81\xA9";  // U+2069
std::string WithQuoteIsolated(std::string_view text);

}  // namespace roots
