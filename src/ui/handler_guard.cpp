#include "ui/handler_guard.h"

#include <cstdio>
#include <exception>
#include <string>

namespace roots::ui {
namespace {

ErrorDisplay installedDisplay = nullptr;

void WriteToStandardError(std::string_view message) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
}

std::string CurrentErrorMessage() {
    try {
        throw;
    } catch (const CalculationError& error) {
        return error.Message();
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "Unknown error";
    }
}

}  // namespace

void RaiseIfError(Outcome& outcome) {
    if (outcome.status == Outcome::Status::Error) throw CalculationError(std::move(outcome.text));
}

void SetErrorDisplay(ErrorDisplay display) { installedDisplay = display; }

void DisplayCurrentError() noexcept {
    // A failure of the display itself (say, out of memory) must not escape
    // either; the message then goes to standard error.
    std::string message;
    try {
        message = CurrentErrorMessage();
        (installedDisplay != nullptr ? installedDisplay : WriteToStandardError)(message);
    } catch (...) {
        WriteToStandardError(message.empty() ? "Unknown error" : message);
    }
}

}  // namespace roots::ui
