/*
 * One process-wide pointer, read afresh for each message, decides where errors are shown.
 */
#include "ui/handler_guard.h"

#include <cstdio>

namespace roots::ui {
namespace {

ErrorDisplay installedDisplay = nullptr;

}  // namespace

void WriteToStandardError(std::string_view message) noexcept {
    // The precision bounds the read, because a string_view need not end in a null character.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
}

void SetErrorDisplay(ErrorDisplay display) { installedDisplay = display; }

void DisplayError(std::string_view message) {
    (installedDisplay != nullptr ? installedDisplay : WriteToStandardError)(message);
}

}  // namespace roots::ui
