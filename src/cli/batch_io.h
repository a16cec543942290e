// Reading and writing for the batch: lines out of a file descriptor, blocks
// into one, and what a failure of either says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace roots::cli {

struct BatchOutcome {
    bool ok = true;     // false: reading or writing failed, or memory ran out
    std::string error;  // then: what failed, for standard error
    bool readerGone = false;  // the output was a pipe whose reader closed it
    int stopSignal = 0;  // not 0: a signal stopped the batch after whole lines
};

// Big enough that reads and writes are rare next to the calculations.
inline constexpr std::size_t kBlockSize = 256 * 1024;

// One read of at most size bytes into data, retried after signals unless
// one asked to stop: the count read, 0 at the end of input, -1 on an error
// (errno says which; EINTR when a stop was asked for).
std::ptrdiff_t ReadSome(int fd, char* data, std::size_t size);

// While one lives, SIGINT, SIGTERM and SIGHUP (those not ignored) do not end
// the process but ask the batch to stop: it reads no more, writes the results
// of the lines it has read whole and ends on a whole line. Reads and writes
// see EINTR, so a read that waits for input returns.
class StopOnSignals {
public:
    StopOnSignals();
    ~StopOnSignals();
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;
};

// The signal that asked to stop, or 0.
int StopSignal();

// Blocks the stop signals in the calling thread while it lives, so that the
// threads it starts leave them to the thread that writes.
class StopSignalsBlocked {
public:
    StopSignalsBlocked();
    ~StopSignalsBlocked();
    StopSignalsBlocked(const StopSignalsBlocked&) = delete;
    StopSignalsBlocked& operator=(const StopSignalsBlocked&) = delete;

private:
    alignas(16) [[maybe_unused]] unsigned char saved_[256];  // the thread's signal mask before
};

// Lets the calling thread take the stop signals again, after a
// StopSignalsBlocked in the thread that started it.
void TakeStopSignals();

// Sends the stop signal to a thread that took them, so that a read it waits
// in returns.
void InterruptForStop(std::thread::native_handle_type thread, int signal);

// Writes text to fd, where it is only an extra (progress): a reader that went
// away or a failed write returns false, and never raises SIGPIPE.
bool WriteExtra(int fd, std::string_view text);

// Writes all of data to fd, retrying after signals and partial writes.
bool WriteAll(int fd, std::string_view data);

// Ends the process by signal, as the signal itself would have.
[[noreturn]] void RaiseStopSignal(int signal);

// "what: <the system's text for errno>".
std::string SystemError(std::string_view what);

// The outcome of a write to standard output that failed just now.
BatchOutcome WriteError();

// The outcome when memory ran out for input line `line` (from 1): the
// results of the lines before it are written.
BatchOutcome OutOfMemory(std::uint64_t line);

// One line's end: without its line feed and without one carriage return
// before it.
inline std::string_view WithoutLineEnd(const char* begin, const char* end) {
    if (end != begin && end[-1] == '\r') --end;
    return {begin, static_cast<std::size_t>(end - begin)};
}

// Hands out the lines of a file descriptor as views into one buffer, which
// grows only when a single line does not fit, and shrinks back after it.
//
//   "1\t2\t3\r\n\n4" -> "1\t2\t3", "", "4", then the end
class LineReader {
public:
    explicit LineReader(int fd) : fd_(fd) {}

    // The next line without its line end. False at the end of input, on a
    // read error and once a stop was asked for (then the lines read whole
    // before it are still handed out). Throws std::bad_alloc when a line
    // does not fit in memory.
    bool Next(std::string_view& line);

    bool Failed() const { return failed_; }
    bool Stopped() const { return stopped_; }

    // Bytes of input handed out as lines so far.
    std::uint64_t Consumed() const { return bytesRead_ - (end_ - begin_); }

private:
    bool Fill();

    int fd_;
    std::unique_ptr<char[]> buffer_;  // not cleared: only what is read is touched
    std::size_t capacity_ = 0;
    std::size_t begin_ = 0;  // start of the current line
    std::size_t scan_ = 0;   // no line feed in [begin_, scan_)
    std::size_t end_ = 0;    // end of the data read
    std::uint64_t bytesRead_ = 0;
    bool atEnd_ = false;
    bool failed_ = false;
    bool stopped_ = false;
};

}  // namespace roots::cli
