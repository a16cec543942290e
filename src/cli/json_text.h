// JSON string output for the batch mode. Coefficient texts are bytes, not
// necessarily UTF-8, and they come back inside error messages, so the writer
// must give valid JSON for any bytes and must not lose which bytes they were.
//
// Well-formed UTF-8 is copied unchanged (the result texts are Cyrillic).
// '"', '\\' and the control characters below 0x20 are escaped: \" \\ \b \f
// \n \r \t, the rest as \u00XX. A byte that is not part of a well-formed
// UTF-8 sequence becomes \udcXX, XX its value (80..ff): a lone surrogate
// from U+DC80..U+DCFF. Well-formed UTF-8 can never encode a surrogate, so a
// reader can tell these bytes from real characters and restore them exactly
// (Python's "surrogateescape" uses the same mapping). Mapping a byte to
// \u00XX would not do: "\xe9" and the UTF-8 "é" would both read as U+00E9.
//
//   abc          -> "abc"
//   x1= -0.3096\rx2= 1  -> "x1= -0.3096\rx2= 1"   (the CR escaped)
//   say "hi"\    -> "say \"hi\"\\"
//   Ж (D0 96)    -> "Ж"
//   1,5 in Windows-1251 with byte C0 -> "1,5\udcc0"
//   E0 80 (overlong) -> "\udce0\udc80"
#pragma once

#include "cli/output_buffer.h"
#include "unicode/utf8.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace roots::cli {

// Appends bytes to out as a JSON string, quotes included. Bytes of any
// length are written piece by piece, so that the room asked for stays small.
void PutJsonString(OutputBuffer& out, std::string_view bytes);
void AppendJsonString(std::string& out, std::string_view bytes);

// The most bytes one input byte becomes (\u00XX, \udcXX).
inline constexpr std::size_t kMaxJsonBytesPerByte = 6;

// Writes bytes as the inside of a JSON string, without quotes, to out, which
// has room for kMaxJsonBytesPerByte · bytes.size() bytes; returns the end.
char* WriteJsonStringContent(char* out, std::string_view bytes);

// How much of a long text is written at a time: enough that making room is
// rare, little enough that room for the worst case costs little.
inline constexpr std::size_t kJsonPieceSize = 4096;

// The length of a prefix of bytes, all of them when they are at most limit
// (at least 4) long, else between limit - 3 and limit, that can be written
// apart from what follows: it splits no well-formed UTF-8 sequence, so
// writing the pieces one after another gives what writing the whole gives.
std::size_t JsonPieceLength(std::string_view bytes, std::size_t limit);

// True when the JSON string of text is text itself between quotes: no byte
// to escape and only well-formed UTF-8. For the fixed texts of the output.
constexpr bool IsVerbatimInJson(std::string_view text) {
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x20 || byte == '"' || byte == '\\') return false;
    }
    return utf8::IsWellFormed(text);
}

}  // namespace roots::cli
