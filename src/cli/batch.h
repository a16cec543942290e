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

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace roots::cli {

// Appends the JSON object for one line (its line end already removed) and a
// line feed to out. Every calculation starts afresh: values of one line never
// reach the next, and the core restores the arithmetic mode after an error.
void AppendBatchResult(std::string& out, std::string_view line, char separator);

// Appends d as a JSON number that reads back to the same double: the
// shortest such decimal; negative zero as -0.0, which readers that keep
// integers apart from floats would otherwise read as the integer 0.
void AppendJsonNumber(std::string& out, double d);

struct BatchOptions {
    char separator = '.';
    // 1: the calling thread does everything. More: a reader, that many
    // calculating threads and the calling thread writing, in input order.
    unsigned jobs = 1;
    // Where progress goes, or -1 for none; inputBytes is the total size.
    int progressFd = -1;
    std::optional<std::uint64_t> inputBytes;
};

struct BatchOutcome {
    bool ok = true;     // false: reading or writing failed
    std::string error;  // then: what failed, for standard error
    bool readerGone = false;  // the output was a pipe whose reader closed it
};

// Runs the batch from inputFd to end of input, writing to outputFd. Input is
// read and output written in large blocks; a line may be of any length, and
// memory stays bounded whatever the length of the input. The output is the
// same, byte for byte, for every number of jobs.
BatchOutcome RunBatch(int inputFd, int outputFd, const BatchOptions& options);
inline BatchOutcome RunBatch(int inputFd, int outputFd, char separator) {
    BatchOptions options;
    options.separator = separator;
    return RunBatch(inputFd, outputFd, options);
}

// The number of processors this process may run on (its affinity mask).
unsigned AvailableProcessors();

// Writes all of data to fd, retrying after signals and partial writes.
bool WriteAll(int fd, std::string_view data);

}  // namespace roots::cli
