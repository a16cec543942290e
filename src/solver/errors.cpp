/*
 * Words the errors: fixed literals for names and arithmetic messages, and strings built per call
 * where the message carries given text.
 */
#include "solver/errors.h"

namespace roots {

std::string_view ErrorKindName(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::EConvertError: return "EConvertError";
        case ErrorKind::EInvalidOp: return "EInvalidOp";
        case ErrorKind::EZeroDivide: return "EZeroDivide";
        case ErrorKind::EOverflow: return "EOverflow";
    }
    // Reached only by a value outside the enumeration, since every enumerator returns above.
    return "EConvertError";
}

std::string_view ArithmeticErrorMessage(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::EInvalidOp: return "Invalid floating point operation";
        case ErrorKind::EZeroDivide: return "Floating point division by zero";
        case ErrorKind::EOverflow: return "Floating point overflow";
        case ErrorKind::EConvertError: break;  // its message quotes the text
    }
    return {};
}

std::string ConvertErrorMessage(std::string_view text) {
    constexpr std::string_view kTail = "' is not a valid floating point value";
    std::string message;
    // The 1 is the opening quote; kTail brings the closing one.
    message.reserve(text.size() + 1 + kTail.size());
    message += '\'';
    message += text;
    message += kTail;
    return message;
}

std::string ErrorDisplayText(std::string_view message) {
    std::string text;
    text.reserve(message.size() + 1);
    text += message;
    // Where char is signed, a last byte such as 0x96 would compare as -106 without the cast and
    // get no stop.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') text += '.';
    return text;
}

}  // namespace roots
