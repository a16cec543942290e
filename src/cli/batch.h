// The batch mode: one calculation per input line, one JSON object per output
// line, in input order.
//
//   "1\t10\t3"  -> {"status":"ok","text":"Дискриминант равен 88\rx1= -0.3096\rx2= -9.69041575982343"}
//   "1\t1\t1"   -> {"status":"noroots","text":"Для данных начальных значений не возможно найти квадратные корни."}
//   "0\t-5\t3"  -> {"status":"error","kind":"EZeroDivide","message":"Floating point division by zero"}
//   "1\t10"     -> {"status":"error","kind":"usage","message":"expected 3 tab-separated fields, found 2"}
#pragma once

#include <string>
#include <string_view>

namespace roots::cli {

// Appends the JSON object for one line (its line end already removed) and a
// line feed to out. Every calculation starts afresh: values of one line never
// reach the next, and the core restores the arithmetic mode after an error.
void AppendBatchResult(std::string& out, std::string_view line, char separator);

struct BatchOutcome {
    bool ok = true;     // false: reading or writing failed
    std::string error;  // then: what failed, for standard error
};

// Runs the batch from inputFd to end of input, writing to outputFd. Input is
// read and output written in large blocks; a line may be of any length.
BatchOutcome RunBatch(int inputFd, int outputFd, char separator);

// Writes all of data to fd, retrying after signals and partial writes.
bool WriteAll(int fd, std::string_view data);

}  // namespace roots::cli
