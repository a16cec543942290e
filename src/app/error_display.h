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
//
// A text longer than kLongestErrorBoxText characters (far more than a screen
// holds) is shown by its two ends with "…" between them: Qt lays a box's text
// out many times while sizing the box, which takes seconds for a megabyte.
// The start of a quoted box text and the end that says what is wrong stay.
//   "'" + 1048576 × "1" + "' is not a valid floating point value"
//     -> "'" + 2046 × "1" + "…" + 2010 × "1" + "' is not a valid floating point value."
QString ErrorBoxText(std::string_view message);

inline constexpr qsizetype kLongestErrorBoxText = 4096;

// Shows message (UTF-8) in the error box: error icon, one OK button, the
// application name as title. Modal for the whole program while open: the
// window that was active gets the activation, and with it its focus, back.
void ShowErrorBox(std::string_view message);

}  // namespace roots::app
