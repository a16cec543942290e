/*
 * Words the errors that end a calculation and finds the quoted input again inside the finished
 * wording. ConvertErrorMessage builds around a shared tail, and ConvertErrorQuote takes the
 * message apart by that same tail. WithQuoteIsolated relies on the span found, with or without the
 * full stop from ErrorDisplayText.
 */
#include "solver/errors.h"

namespace roots {
namespace {

constexpr std::string_view kConvertErrorTail = "' is not a valid floating point value";

}  // namespace

std::string_view ErrorKindName(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::EConvertError: return "EConvertError";
        case ErrorKind::EInvalidOp: return "EInvalidOp";
        case ErrorKind::EZeroDivide: return "EZeroDivide";
        case ErrorKind::EOverflow: return "EOverflow";
    }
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
    std::string message;
    message.reserve(text.size() + 1 + kConvertErrorTail.size());
    message += '\'';
    message += text;
    message += kConvertErrorTail;
    return message;
}

std::string ErrorDisplayText(std::string_view message) {
    std::string text;
    text.reserve(message.size() + 1);
    text += message;
    // The cast keeps UTF-8 bytes from comparing as negative where char is signed.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') text += '.';
    return text;
}

}  // namespace roots

namespace roots {

std::optional<QuotedSpan> ConvertErrorQuote(std::string_view text) {
    std::string_view rest = text;
    if (rest.ends_with('.')) rest.remove_suffix(1);  // the display text's full stop
    // The size test stops one quote serving as both opening and closing: the bare tail passes the
    // first two tests, but would give begin 1 and end 0.
    if (!rest.starts_with('\'') || !rest.ends_with(kConvertErrorTail) || rest.size() < 1 + kConvertErrorTail.size()) {
        return std::nullopt;
    }
    // An empty coefficient text gives {1, 1}.
    return QuotedSpan{1, rest.size() - kConvertErrorTail.size()};
}

std::string WithQuoteIsolated(std::string_view text) {
    const std::optional<QuotedSpan> quote = ConvertErrorQuote(text);
    if (!quote) return std::string(text);
    std::string isolated;
    isolated.reserve(text.size() + kFirstStrongIsolate.size() + kPopDirectionalIsolate.size());
    isolated += text.substr(0, quote->begin);
    isolated += kFirstStrongIsolate;
    isolated += text.substr(quote->begin, quote->end - quote->begin);
    isolated += kPopDirectionalIsolate;
    // Offsets found in the shortened view also fit text, since only its end was cut; this copy
    // keeps any full stop.
    isolated += text.substr(quote->end);
    return isolated;
}

}  // namespace roots
