// Progress of a long batch on standard error: how much of the input is done,
// the rate and the time left, on one line that redraws itself.
//
//   "roots-cli:  42% of the input, 5,120,345 lines/s, 0:12 left"
//   "roots-cli: 1,234,567 lines, 5,120,345 lines/s"   (input size unknown)
//
// The line is drawn at most four times a second, so a fast batch spends no
// time on it, and erased when the batch ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace roots::cli {

class ProgressMeter {
public:
    using Clock = std::chrono::steady_clock;

    // totalBytes: the size of the input still to be read, when known.
    ProgressMeter(int fd, std::optional<std::uint64_t> totalBytes, Clock::time_point start = Clock::now());

    // Reports that bytesDone bytes of input, holding linesDone lines, have
    // their results written. Draws when the last drawing is old enough.
    void Update(std::uint64_t bytesDone, std::uint64_t linesDone, Clock::time_point now = Clock::now());

    // Erases the line, if one was drawn.
    void Finish();

    // The text of one drawing, without the carriage return and erase codes.
    std::string Line(std::uint64_t bytesDone, std::uint64_t linesDone, Clock::duration elapsed) const;

    static constexpr Clock::duration kInterval = std::chrono::milliseconds(250);

private:
    int fd_;
    std::optional<std::uint64_t> totalBytes_;
    Clock::time_point start_;
    Clock::time_point lastDrawn_;
    bool drawn_ = false;
    bool failed_ = false;  // a drawing could not be written: no more
};

// Whether progress is shown when no option decides: standard error is a
// terminal and standard input a regular file, whose size gives the total.
bool ProgressWanted(int inputFd, int errorFd);

// The bytes from inputFd's offset to its end, for a regular file.
std::optional<std::uint64_t> RemainingInputBytes(int inputFd);

}  // namespace roots::cli
