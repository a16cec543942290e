// Text for a terminal: a message that quotes what the user typed must not
// drive the terminal. Control characters are shown escaped, as the core
// utilities show them in file names; everything else goes out unchanged.
//
//   "'\x1b]0;x\a' is ..." -> "'\033]0;x\a' is ..."
//   "a\\b"                -> "a\\\\b"        (so that an escape reads one way)
//   "1\t2"                -> "1\t2"         (as the two characters \ and t)
//   "Ж", "\xff"           -> unchanged      (only controls are escaped)
#pragma once

#include <string>
#include <string_view>

namespace roots::cli {

// text with the C0 controls, DEL and the C1 controls (U+0080..U+009F in
// UTF-8, and the bytes 80..9f outside well-formed UTF-8, which terminals in
// an 8-bit mode take as controls) written as \a \b \t \n \v \f \r or \ooo,
// and the backslash as \\.
std::string EscapedForTerminal(std::string_view text);

}  // namespace roots::cli
