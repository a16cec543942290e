// The compact batch output (--format tsv): one line of tab-separated fields
// per input line, in input order. The fields are the status, then for roots
// the texts of d, x1 and x2 as shown, for no roots the text of d, for an
// error its kind and message:
//
//   "1\t10\t3"  -> ok\t88\t-0.3096\t-9.69041575982343
//   "1\t1\t1"   -> noroots\t-3
//   "0\t-5\t3"  -> error\tEZeroDivide\tFloating point division by zero
//   "1\t10"     -> error\tusage\texpected 3 tab-separated fields, found 2
//   "a\\b\t1\t1" -> error\tEConvertError\t'a\\b' is not a valid floating point value
//
// In a field a tab, a line feed, a carriage return and a backslash are
// written as \t, \n, \r and \\ (the text format of PostgreSQL's COPY, which
// many tools read); every other byte as it is, UTF-8 or not. The JSON output
// (batch_result.h) has the result text and the stored values besides.
#pragma once

#include "cli/output_buffer.h"

#include <string>
#include <string_view>

namespace roots::cli {

// Writes the line for one input line (its line end already removed) and a
// line feed to out.
void WriteTsvResult(OutputBuffer& out, std::string_view line, char separator);

// The same, appended to a string.
void AppendTsvResult(std::string& out, std::string_view line, char separator);

// Appends bytes as one field: tab, line feed, carriage return and backslash
// escaped.
void PutTsvField(OutputBuffer& out, std::string_view bytes);

}  // namespace roots::cli
