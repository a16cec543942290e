// Event handlers run under an error guard. Qt's event and signal code is not
// exception-safe, so no error may unwind into it: an error a handler raises
// ends the handler at that point, is caught here, in the frame through which
// Qt called us, and goes to the error display; the event loop then goes on.
//
//   RunGuarded([] { throw EZeroDivide(); })  -> the error display shows
//                                               "Floating point division by zero"
#pragma once

#include <string_view>

namespace roots::ui {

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
