// The application shell on Windows: the invisible application window (the
// taskbar entry, titled with the application title, owner of the main window
// and of every error box, receiver of the system's broadcasts), the error
// display, the settings-change refresh and the event loop.
#pragma once

#include "form/handler_guard.h"

#include <windows.h>

#include <exception>
#include <string>
#include <string_view>

namespace roots::win32 {

// Creates the application window with the title of the executable and the
// icon; registers "TaskbarCreated". False if the window cannot be created.
bool CreateApplication(HINSTANCE instance, HICON icon);
HWND ApplicationWindow();

// Minimizes the application as a whole: the taskbar entry stays, the main
// window is hidden with it until the entry is restored.
void MinimizeApplication();

// The error display: cancels any mouse capture, adds the full stop, shows the
// system's message box titled with the application title, modal for every
// window of the program, and gives the activation back.   UTF-8 message.
void ShowError(std::string_view message);

// Runs a window message's handling inside the handlers' error guard
// (form/handler_guard.h): an error that escapes it is shown and the message
// counts as handled. Nothing may unwind through the system's frames.
template <typename Handling>
LRESULT Guarded(Handling handling) noexcept {
    return form::RunGuarded<LRESULT>(handling, ShowError, [](const std::string&) noexcept {}, 0);
}

// Asks the event loop to end once control is back in it (log-off, shutdown).
void Terminate();

// The event loop: shows the main window in the start-up show state, then
// takes and dispatches messages, waiting while there are none, until the quit
// message or Terminate.
void Run();

}  // namespace roots::win32
