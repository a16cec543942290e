// Whether the window can be shown at all. Qt aborts the process when its
// platform cannot connect to the display, so this is asked first.
#pragma once

#include <string>

namespace roots::app {

// Empty when the X display can be opened (or Qt is told to use a platform
// other than X); otherwise the reason, for one line on standard error.
std::string DisplayProblem();

}  // namespace roots::app
