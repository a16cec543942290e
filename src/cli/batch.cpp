#include "cli/batch.h"

#include "cli/json_text.h"
#include "solver/roots.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace roots::cli {
namespace {

// Big enough that reads and writes are rare next to the calculations.
constexpr std::size_t kBlockSize = 256 * 1024;

constexpr char kFieldSeparator = '\t';

// Windows' read and write take an unsigned int count; a call moves at most
// 1 GiB there.
#ifdef _WIN32
using IoCount = unsigned int;
#else
using IoCount = std::size_t;
#endif
IoCount ChunkOf(std::size_t size) { return static_cast<IoCount>(std::min(size, std::size_t{1} << 30)); }

std::string SystemError(std::string_view what) {
    std::string message(what);
    message += ": ";
    message += std::strerror(errno);
    return message;
}

// Hands out the lines of a file descriptor as views into one buffer, which
// grows only when a single line does not fit.
class LineReader {
public:
    explicit LineReader(int fd) : fd_(fd), buffer_(kBlockSize) {}

    // The next line without its line end and without one carriage return
    // before that end. False at the end of input or on a read error.
    bool Next(std::string_view& line) {
        for (;;) {
            const char* base = buffer_.data();
            if (const void* lf = std::memchr(base + scan_, '\n', end_ - scan_)) {
                const std::size_t lineEnd = static_cast<std::size_t>(static_cast<const char*>(lf) - base);
                line = Trimmed(lineEnd);
                begin_ = scan_ = lineEnd + 1;
                return true;
            }
            if (atEnd_) {
                if (begin_ == end_) return false;
                line = Trimmed(end_);  // a last line without a line feed
                begin_ = scan_ = end_;
                return true;
            }
            scan_ = end_;
            if (!Fill()) return false;
        }
    }

    bool Failed() const { return failed_; }

private:
    std::string_view Trimmed(std::size_t lineEnd) const {
        std::size_t length = lineEnd - begin_;
        if (length > 0 && buffer_[lineEnd - 1] == '\r') --length;
        return {buffer_.data() + begin_, length};
    }

    // Moves the unfinished line to the front, grows the buffer if that line
    // fills it, and reads more after it.
    bool Fill() {
        if (begin_ > 0) {
            std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
            end_ -= begin_;
            scan_ -= begin_;
            begin_ = 0;
        }
        if (buffer_.size() - end_ < kBlockSize / 2) buffer_.resize(buffer_.size() * 2);
        for (;;) {
            const ssize_t n = read(fd_, buffer_.data() + end_, ChunkOf(buffer_.size() - end_));
            if (n > 0) {
                end_ += static_cast<std::size_t>(n);
                return true;
            }
            if (n == 0) {
                atEnd_ = true;
                return true;
            }
            if (errno != EINTR) {
                failed_ = true;
                return false;
            }
        }
    }

    int fd_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;  // start of the current line
    std::size_t scan_ = 0;   // no line feed in [begin_, scan_)
    std::size_t end_ = 0;    // end of the data read
    bool atEnd_ = false;
    bool failed_ = false;
};

void AppendError(std::string& out, std::string_view kind, std::string_view message) {
    out += R"({"status":"error","kind":)";
    AppendJsonString(out, kind);
    out += R"(,"message":)";
    AppendJsonString(out, message);
    out += "}\n";
}

}  // namespace

void AppendBatchResult(std::string& out, std::string_view line, char separator) {
    const std::size_t firstTab = line.find(kFieldSeparator);
    const std::size_t secondTab =
        firstTab == std::string_view::npos ? firstTab : line.find(kFieldSeparator, firstTab + 1);
    if (secondTab == std::string_view::npos || line.find(kFieldSeparator, secondTab + 1) != std::string_view::npos) {
        const std::size_t fields = static_cast<std::size_t>(std::count(line.begin(), line.end(), kFieldSeparator)) + 1;
        AppendError(out, "usage", "expected 3 tab-separated fields, found " + std::to_string(fields));
        return;
    }
    const std::string_view textA = line.substr(0, firstTab);
    const std::string_view textB = line.substr(firstTab + 1, secondTab - firstTab - 1);
    const std::string_view textC = line.substr(secondTab + 1);

    RootValues values;
    const Outcome outcome = SolveQuadratic(values, textA, textB, textC, separator);
    switch (outcome.status) {
        case Outcome::Status::Roots:
            out += R"({"status":"ok","text":)";
            break;
        case Outcome::Status::NoRoots:
            out += R"({"status":"noroots","text":)";
            break;
        case Outcome::Status::Error:
            AppendError(out, ErrorKindName(outcome.kind), outcome.text);
            return;
    }
    AppendJsonString(out, outcome.text);
    out += "}\n";
}

BatchOutcome RunBatch(int inputFd, int outputFd, char separator) {
    LineReader reader(inputFd);
    std::string out;
    out.reserve(kBlockSize + kBlockSize / 4);
    std::string_view line;
    while (reader.Next(line)) {
        AppendBatchResult(out, line, separator);
        if (out.size() >= kBlockSize) {
            if (!WriteAll(outputFd, out)) return {false, SystemError("writing standard output")};
            out.clear();
        }
    }
    if (reader.Failed()) {
        const BatchOutcome failure{false, SystemError("reading standard input")};
        WriteAll(outputFd, out);  // the lines that were read still get their results
        return failure;
    }
    if (!WriteAll(outputFd, out)) return {false, SystemError("writing standard output")};
    return {};
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = write(fd, data.data(), ChunkOf(data.size()));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace roots::cli
