// The error kinds that end a calculation. Each carries the message text the
// error display shows; Kind() names the kind for the command line's output.
//
//   EConvertError::ForText("1,5") .Message() -> "'1,5' is not a valid floating point value"
//   EZeroDivide().Message()                  -> "Floating point division by zero"
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace roots {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }
    virtual std::string_view Kind() const noexcept = 0;

private:
    std::string message_;
};

// A coefficient text that is not a number the conversion accepts.
class EConvertError : public Exception {
public:
    using Exception::Exception;
    static EConvertError ForText(std::string_view text);
    std::string_view Kind() const noexcept override { return "EConvertError"; }
};

// An arithmetic condition that the arithmetic mode reports.
class EMathError : public Exception {
public:
    using Exception::Exception;
};

class EInvalidOp : public EMathError {
public:
    EInvalidOp() : EMathError("Invalid floating point operation") {}
    std::string_view Kind() const noexcept override { return "EInvalidOp"; }
};

class EZeroDivide : public EMathError {
public:
    EZeroDivide() : EMathError("Floating point division by zero") {}
    std::string_view Kind() const noexcept override { return "EZeroDivide"; }
};

class EOverflow : public EMathError {
public:
    EOverflow() : EMathError("Floating point overflow") {}
    std::string_view Kind() const noexcept override { return "EOverflow"; }
};

}  // namespace roots
