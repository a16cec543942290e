/*
 * Keeps one status line on a descriptor up to date and works out how much input lies ahead. Update
 * decides whether a drawing is due, gets its text from Line and writes it over the previous one;
 * Finish wipes the result. The total handed to the constructor, which RemainingInputBytes can
 * supply, selects between a percentage with time left and a plain line count. The meter takes no
 * lock, so calls on one object must not overlap.
 */
#include "cli/progress.h"

#include "cli/batch_io.h"

#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#endif

#include <cstdio>
#include <new>

namespace roots::cli {
namespace {

// 1234567 -> "1,234,567": readable at a glance while it changes.
std::string Grouped(std::uint64_t n) {
    std::string digits = std::to_string(n);
    // Going from the right keeps i valid, since each comma lands behind the digits still to be
    // grouped: 1234567 gets one at 4, then at 1. Stopping at 3 keeps 123456 from starting with a
    // comma.
    for (std::size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, 1, ',');
    return digits;
}

std::string Duration(std::uint64_t seconds) {
    char text[32];
    if (seconds >= 3600) {
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", static_cast<unsigned long long>(seconds / 3600),
                      static_cast<unsigned long long>(seconds / 60 % 60),
                      static_cast<unsigned long long>(seconds % 60));
    } else {
        std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                      static_cast<unsigned long long>(seconds % 60));
    }
    return text;
}

}  // namespace

// lastDrawn_ begins at start, so a batch shorter than kInterval draws nothing.
ProgressMeter::ProgressMeter(int fd, std::optional<std::uint64_t> totalBytes, Clock::time_point start)
    : fd_(fd), totalBytes_(totalBytes), start_(start), lastDrawn_(start) {}

std::string ProgressMeter::Line(std::uint64_t bytesDone, std::uint64_t linesDone, Clock::duration elapsed) const {
    const double seconds = std::chrono::duration<double>(elapsed).count();
    std::string line = "roots-cli: ";
    // A total of zero takes the other branch, as the percentage divides by it.
    if (totalBytes_ && *totalBytes_ > 0) {
        // Capped, so input that grew while being read still shows 100%.
        const std::uint64_t done = bytesDone < *totalBytes_ ? bytesDone : *totalBytes_;
        char percent[8];
        std::snprintf(percent, sizeof percent, "%3u%%", static_cast<unsigned>(done * 100 / *totalBytes_));
        line += percent;
        line += " of the input, ";
    } else {
        line += Grouped(linesDone) + " lines, ";
    }
    const auto rate = seconds > 0 ? static_cast<std::uint64_t>(static_cast<double>(linesDone) / seconds) : 0;
    line += Grouped(rate) + " lines/s";
    // Assumes the bytes left go at the average pace so far: 25 of 100 bytes in 10 s leaves 75 * 10
    // / 25 = 30 s. Without bytes done there is no pace to divide by.
    if (totalBytes_ && bytesDone > 0 && seconds > 0) {
        const double left = *totalBytes_ > bytesDone
                                ? static_cast<double>(*totalBytes_ - bytesDone) * seconds / static_cast<double>(bytesDone)
                                : 0.0;
        line += ", " + Duration(static_cast<std::uint64_t>(left + 0.5)) + " left";
    }
    return line;
}

void ProgressMeter::Update(std::uint64_t bytesDone, std::uint64_t linesDone, Clock::time_point now) {
    if (failed_ || now - lastDrawn_ < kInterval) return;
    lastDrawn_ = now;
    drawn_ = true;
    // Back to the start of the line, the new text, then erase what an older,
    // longer text left. Progress is an extra: when it cannot be written (its
    // reader went away, no memory for the text) it stops, the batch does not.
    try {
        failed_ = !WriteExtra(fd_, "\r" + Line(bytesDone, linesDone, now - start_) + "\x1b[K");
    } catch (const std::bad_alloc&) {
        failed_ = true;
    }
}

void ProgressMeter::Finish() {
    if (drawn_ && !failed_) WriteExtra(fd_, "\r\x1b[K");
    // A second Finish then writes nothing.
    drawn_ = false;
}

std::optional<std::uint64_t> RemainingInputBytes(int inputFd) {
#ifdef _WIN32
    // 64-bit sizes and offsets: the plain calls have 32 bits there.
    struct _stati64 status {};
    if (_fstati64(inputFd, &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) return std::nullopt;
    const long long offset = _lseeki64(inputFd, 0, SEEK_CUR);
#else
    struct stat status {};
    if (fstat(inputFd, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    const off_t offset = lseek(inputFd, 0, SEEK_CUR);
#endif
    // A negative offset is a failed seek; one past the end would wrap to a huge count in the
    // unsigned result.
    if (offset < 0 || offset > status.st_size) return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size - offset);
}

bool ProgressWanted(int inputFd, int errorFd) {
    // An input with nothing left still counts, as its size is known to be 0.
    return isatty(errorFd) == 1 && RemainingInputBytes(inputFd).has_value();
}

}  // namespace roots::cli
