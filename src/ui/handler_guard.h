// The Qt window's side of the handlers' error guard (form/handler_guard.h).
// Qt's event and signal code is not exception-safe, so no error may unwind
// into it: an error a handler raises ends the handler at that point, is
// caught here, in the frame through which Qt called us, and goes to the
// error display; the event loop then goes on.
//
//   RunGuarded([] { RaiseIfError(SolveQuadratic(values, "0", "-5", "3", '.')); })
//     -> the error display shows "Floating point division by zero"
#pragma once

#include "form/handler_guard.h"

#include <string_view>

namespace roots::ui {

using form::HandlerError;
using form::RaiseIfError;

// Shows an error's message to the user (the application installs its error box).
using ErrorDisplay = void (*)(std::string_view message);

// Installs the display; without one, errors are written to standard error.
void SetErrorDisplay(ErrorDisplay display);

// The installed display, and standard error, where a failing display's
// message goes.
void DisplayError(std::string_view message);
void WriteToStandardError(std::string_view message) noexcept;

template <typename Handler>
void RunGuarded(Handler&& handler) noexcept {
    form::RunGuarded(
        [&] {
            handler();
            return 0;
        },
        DisplayError, WriteToStandardError, 0);
}

}  // namespace roots::ui
