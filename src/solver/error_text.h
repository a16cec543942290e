// The text the error display shows for an error's message: the message with
// one full stop appended, unless it is empty or already ends in a character
// from 1 to 46 (control characters, the blank, "!" to "-", and "." itself).
// The last byte decides, read unsigned. In UTF-8 every byte of a multi-byte
// character is above 46, so a message ending in a Cyrillic letter gets its
// full stop like one ending in a Latin letter.
//
//   "Floating point overflow" -> "Floating point overflow."
//   "ends with a stop."       -> "ends with a stop."
//   "(in brackets)"           -> "(in brackets)"
//   "ends in Ж"               -> "ends in Ж."
//   ""                        -> ""
#pragma once

#include <string>
#include <string_view>

namespace roots {

std::string ErrorDisplayText(std::string_view message);

}  // namespace roots
