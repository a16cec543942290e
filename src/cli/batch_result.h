// The batch mode: one calculation per input line, one JSON object per output
// line, in input order.
//
//   "1\t10\t3"  -> {"status":"ok","text":"Дискриминант равен 88\rx1= -0.3096\rx2= -9.69041575982343",
//                   "d":"88","x1":"-0.3096","x2":"-9.69041575982343",
//                   "values":{"a":1,"b":10,"c":3,"x1":-0.3096,"x2":-9.690415759823429}}
//   "1\t1\t1"   -> {"status":"noroots","text":"Для данных ... корни.","d":"-3","values":{"a":1,"b":1,"c":1}}
//   "0\t-5\t3"  -> {"status":"error","kind":"EZeroDivide","message":"Floating point division by zero",
//                   "values":{"a":0,"b":-5,"c":3}}
//   "1\t10"     -> {"status":"error","kind":"usage","message":"expected 3 tab-separated fields, found 2"}
// (each object on one line). "values" holds the doubles the calculation
// stored, in the shortest form that reads back to the same bits; an error
// line has those stored before the failing step.
#pragma once

#include "cli/json_text.h"
#include "cli/output_buffer.h"
#include "numtext/display_text.h"
#include "solver/roots.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace roots::cli {

// The three tab-separated coefficient texts of a batch line. False when the
// line has another number of fields; fields then says how many.
//
//   "1\t10\t3" -> true, "1", "10", "3"      "1\t10" -> false, fields 2
// (Inline: it runs for every line.)
inline bool SplitBatchLine(std::string_view line, std::string_view (&texts)[3], std::size_t& fields) {
    constexpr char kFieldSeparator = '\t';
    const std::size_t firstTab = line.find(kFieldSeparator);
    const std::size_t secondTab =
        firstTab == std::string_view::npos ? firstTab : line.find(kFieldSeparator, firstTab + 1);
    if (secondTab == std::string_view::npos || line.find(kFieldSeparator, secondTab + 1) != std::string_view::npos) {
        fields = static_cast<std::size_t>(std::count(line.begin(), line.end(), kFieldSeparator)) + 1;
        return false;
    }
    texts[0] = line.substr(0, firstTab);
    texts[1] = line.substr(firstTab + 1, secondTab - firstTab - 1);
    texts[2] = line.substr(secondTab + 1);
    fields = 3;
    return true;
}

// The message of a line that does not have three fields.
std::string FieldCountMessage(std::size_t fields);

// The text of a no-roots outcome's discriminant, as the window would show it,
// laid out in buffer.
std::string_view DiscriminantText(const Outcome& outcome, char separator, char (&buffer)[kMaxDisplayTextLength]);

// Writes the JSON object for one line (its line end already removed) and a
// line feed to out. Every calculation starts afresh: values of one line never
// reach the next, and the core restores the arithmetic mode after an error.
void WriteBatchResult(OutputBuffer& out, std::string_view line, char separator);

// The most bytes WriteBatchResult writes for a line of n bytes, whatever the
// separator: each byte of the one text an error message quotes may take six,
// and the rest of such an object fits in 256 more; a line with roots or the
// no-roots message gives at most about 430.
constexpr std::size_t MaxBatchResultLength(std::size_t n) {
    return std::max(kMaxJsonBytesPerByte * n + 256, std::size_t{512});
}

// The same, appended to a string.
void AppendBatchResult(std::string& out, std::string_view line, char separator);

// Appends d as a JSON number that reads back to the same double: the
// shortest such decimal; negative zero as -0.0, which readers that keep
// integers apart from floats would otherwise read as the integer 0.
void AppendJsonNumber(std::string& out, double d);

}  // namespace roots::cli
