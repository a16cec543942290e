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

#include "cli/output_buffer.h"

#include <string>
#include <string_view>

namespace roots::cli {

// Writes the JSON object for one line (its line end already removed) and a
// line feed to out. Every calculation starts afresh: values of one line never
// reach the next, and the core restores the arithmetic mode after an error.
void WriteBatchResult(OutputBuffer& out, std::string_view line, char separator);

// The same, appended to a string.
void AppendBatchResult(std::string& out, std::string_view line, char separator);

// Appends d as a JSON number that reads back to the same double: the
// shortest such decimal; negative zero as -0.0, which readers that keep
// integers apart from floats would otherwise read as the integer 0.
void AppendJsonNumber(std::string& out, double d);

}  // namespace roots::cli
