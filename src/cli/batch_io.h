// Reading and writing for the batch: lines out of a file descriptor, blocks
// into one, and what a failure of either says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace roots::cli {

struct BatchOutcome {
    bool ok = true;     // false: reading or writing failed
    std::string error;  // then: what failed, for standard error
    bool readerGone = false;  // the output was a pipe whose reader closed it
};

// Big enough that reads and writes are rare next to the calculations.
inline constexpr std::size_t kBlockSize = 256 * 1024;

// One read of at most size bytes into data, retried after signals: the count
// read, 0 at the end of input, -1 on an error (errno says which).
std::ptrdiff_t ReadSome(int fd, char* data, std::size_t size);

// Writes all of data to fd, retrying after signals and partial writes.
bool WriteAll(int fd, std::string_view data);

// "what: <the system's text for errno>".
std::string SystemError(std::string_view what);

// The outcome of a write to standard output that failed just now.
BatchOutcome WriteError();

// One line's end: without its line feed and without one carriage return
// before it.
inline std::string_view WithoutLineEnd(const char* begin, const char* end) {
    if (end != begin && end[-1] == '\r') --end;
    return {begin, static_cast<std::size_t>(end - begin)};
}

// Hands out the lines of a file descriptor as views into one buffer, which
// grows only when a single line does not fit.
//
//   "1\t2\t3\r\n\n4" -> "1\t2\t3", "", "4", then the end
class LineReader {
public:
    explicit LineReader(int fd) : fd_(fd), buffer_(kBlockSize) {}

    // The next line without its line end. False at the end of input or on a
    // read error.
    bool Next(std::string_view& line);

    bool Failed() const { return failed_; }

    // Bytes of input handed out as lines so far.
    std::uint64_t Consumed() const { return bytesRead_ - (end_ - begin_); }

private:
    bool Fill();

    int fd_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;  // start of the current line
    std::size_t scan_ = 0;   // no line feed in [begin_, scan_)
    std::size_t end_ = 0;    // end of the data read
    std::uint64_t bytesRead_ = 0;
    bool atEnd_ = false;
    bool failed_ = false;
};

}  // namespace roots::cli
