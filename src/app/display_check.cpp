/*
 * Tries a throwaway connection to the X server and returns the problem as text, empty if there is
 * none or another Qt platform is chosen.
 */
#include "app/display_check.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

namespace roots::app {

std::string DisplayProblem() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && *platform != '\0' && !std::string_view(platform).starts_with("xcb")) {
        return {};
    }
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return "no display (DISPLAY is not set)";
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const int error = xcb_connection_has_error(connection);
    // A failed xcb_connect still returns an object to release, once its error has been read.
    xcb_disconnect(connection);
    if (error != 0) return "cannot open display \"" + std::string(display) + "\"";
    return {};
}

}  // namespace roots::app
