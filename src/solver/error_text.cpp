/*
 * Copies the message and appends at most one full stop, for which the reserve leaves room.
 */
#include "solver/error_text.h"

namespace roots {

std::string ErrorDisplayText(std::string_view message) {
    std::string text;
    text.reserve(message.size() + 1);
    text += message;
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') text += '.';
    return text;
}

}  // namespace roots
