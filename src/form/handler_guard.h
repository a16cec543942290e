// The handlers' error guard, one concept for every window. The calculation
// reports its outcome as a value; a handler turns an error outcome into the
// one error it raises, HandlerError, in RaiseIfError, which ends the handler
// at that point before it touches the result area. The guard around each
// event (Qt) or window message (Win32) catches whatever a handler raised,
// never lets it unwind into the toolkit, and hands its message to the error
// display; the event loop then goes on.
//
//   RunGuarded([&] { RaiseIfError(SolveQuadratic(values, "0", "-5", "3", '.')); }, show)
//     -> show("Floating point division by zero")
#pragma once

#include "solver/roots.h"

#include <exception>
#include <string>
#include <utility>

namespace roots::form {

// An error outcome of the calculation, raised in a handler; the error box
// shows its message and never names the kind.
class HandlerError : public std::exception {
public:
    explicit HandlerError(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// Throws the HandlerError of an error outcome; returns for the others.
void RaiseIfError(const Outcome& outcome);

// The message of the error being handled: call inside a catch block only.
// Anything that is not a std::exception is "Unknown error".
std::string CurrentErrorMessage();

// Runs handling; an error it raises goes to display(message) and the result
// is fallback. A failure of the display itself (say, out of memory) does not
// escape either: it goes to lastResort(message).
template <typename Result, typename Handling, typename Display, typename LastResort>
Result RunGuarded(Handling&& handling, Display&& display, LastResort&& lastResort, Result fallback) noexcept {
    try {
        return handling();
    } catch (...) {
        std::string message;
        try {
            message = CurrentErrorMessage();
            display(message);
        } catch (...) {
            lastResort(message.empty() ? std::string("Unknown error") : message);
        }
    }
    return fallback;
}

}  // namespace roots::form
