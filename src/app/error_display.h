// The error display: every error a handler raises ends up here and is shown
// in a modal error box titled with the application title.
#pragma once

#include <QString>

#include <string_view>

namespace roots::app {

// The text the box shows for a message (UTF-8): one "." appended unless the
// last character is a control character, a space, one of ! " # $ % & ' ( ) * +
// , - or "." itself (codes 1 to 46). An empty message stays empty.
//   "Floating point overflow" -> "Floating point overflow."
//   "Done."  -> "Done."     "(x)" -> "(x)"     "x/" -> "x/."     "Ошибка" -> "Ошибка."
QString ErrorBoxText(std::string_view message);

// Shows message (UTF-8) in the error box: error icon, one OK button, the
// application name as title. Modal for the whole program while open: the
// window that was active gets the activation, and with it its focus, back.
void ShowErrorBox(std::string_view message);

}  // namespace roots::app
