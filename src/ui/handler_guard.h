// Event handlers run under an error guard. Qt's event and signal code is not
// exception-safe, so no error may unwind into it: an error a handler raises
// ends the handler at that point, is caught here, in the frame through which
// Qt called us, and goes to the error display; the event loop then goes on.
//
// The calculation reports its errors as values; the window turns an error
// outcome into the one exception it raises, CalculationError, in
// RaiseIfError, so that the handler ends at that point as with any error.
//
//   RunGuarded([] { RaiseIfError(SolveQuadratic(values, "0", "-5", "3", '.')); })
//     -> the error display shows "Floating point division by zero"
#pragma once

#include "solver/roots.h"

#include <exception>
#include <string>
#include <string_view>

namespace roots::ui {

// An error outcome of the calculation, raised in a handler; the error box
// shows its message and never names the kind.
class CalculationError : public std::exception {
public:
    explicit CalculationError(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// Throws the CalculationError of an error outcome; returns for the others.
void RaiseIfError(Outcome& outcome);

// Shows an error's message to the user (the application installs its error box).
using ErrorDisplay = void (*)(std::string_view message);

// Installs the display; without one, errors are written to standard error.
void SetErrorDisplay(ErrorDisplay display);

// Hands the error being handled (inside a catch block) to the error display.
void DisplayCurrentError() noexcept;

template <typename Handler>
void RunGuarded(Handler&& handler) noexcept {
    try {
        handler();
    } catch (...) {
        DisplayCurrentError();
    }
}

}  // namespace roots::ui
