#include "cli/batch_io.h"

#include <unistd.h>
#ifdef _WIN32
#include "cli/windows_text.h"

#include <io.h>
#include <windows.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace roots::cli {
namespace {

// Windows' read and write take an unsigned int count; a call moves at most
// 1 GiB there.
#ifdef _WIN32
using IoCount = unsigned int;
#else
using IoCount = std::size_t;
#endif
IoCount ChunkOf(std::size_t size) { return static_cast<IoCount>(std::min(size, std::size_t{1} << 30)); }

#ifdef _WIN32
// A console shows UTF-16 text (WriteConsoleW), whatever its code page;
// UTF-8 bytes written to it would be read in that code page. Pipes and files
// get the UTF-8 bytes unchanged, as on Linux.
// The question leaves errno and the system's last error as they were: the C
// library makes errno of a failed write from a stale last error when the
// write itself sets none (a closed pipe under Wine), and the batch tells a
// reader that went away by that errno.
bool IsConsole(int fd, HANDLE& handle) {
    const int savedErrno = errno;
    const DWORD savedError = GetLastError();
    handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    const bool console = handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
    SetLastError(savedError);
    errno = savedErrno;
    return console;
}

bool WriteConsoleText(HANDLE console, std::string_view utf8) {
    const std::wstring text = Utf16FromUtf8(utf8);
    std::wstring_view rest = text;
    while (!rest.empty()) {
        DWORD written = 0;
        const auto count = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 1 << 15));
        if (!WriteConsoleW(console, rest.data(), count, &written, nullptr) || written == 0) {
            errno = EIO;
            return false;
        }
        rest.remove_prefix(written);
    }
    return true;
}
#endif

}  // namespace

std::ptrdiff_t ReadSome(int fd, char* data, std::size_t size) {
    for (;;) {
        const ssize_t n = read(fd, data, ChunkOf(size));
        if (n >= 0 || errno != EINTR) return n;
    }
}

bool WriteAll(int fd, std::string_view data) {
#ifdef _WIN32
    if (HANDLE console; IsConsole(fd, console)) return WriteConsoleText(console, data);
#endif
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

std::string SystemError(std::string_view what) {
    std::string message(what);
    message += ": ";
    message += std::strerror(errno);
    return message;
}

// A reader that went away (EPIPE, seen only where SIGPIPE does not end the
// process first, as on Windows) is not reported. Windows' C library reports a
// pipe whose reader closed it as EINVAL (under Wine, with no system error
// code beside it); a write to standard output that worked before fails so
// for no other reason.
BatchOutcome WriteError() {
#ifdef _WIN32
    const bool readerGone = errno == EPIPE || errno == EINVAL;
#else
    const bool readerGone = errno == EPIPE;
#endif
    BatchOutcome outcome{false, SystemError("writing standard output")};
    outcome.readerGone = readerGone;
    return outcome;
}

bool LineReader::Next(std::string_view& line) {
    for (;;) {
        const char* base = buffer_.data();
        if (const void* lf = std::memchr(base + scan_, '\n', end_ - scan_)) {
            const auto* lineEnd = static_cast<const char*>(lf);
            line = WithoutLineEnd(base + begin_, lineEnd);
            begin_ = scan_ = static_cast<std::size_t>(lineEnd - base) + 1;
            return true;
        }
        if (atEnd_) {
            if (begin_ == end_) return false;
            line = WithoutLineEnd(base + begin_, base + end_);  // a last line without a line feed
            begin_ = scan_ = end_;
            return true;
        }
        scan_ = end_;
        if (!Fill()) return false;
    }
}

// Moves the unfinished line to the front, grows the buffer if that line
// fills it, and reads more after it.
bool LineReader::Fill() {
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        scan_ -= begin_;
        begin_ = 0;
    }
    if (buffer_.size() - end_ < kBlockSize / 2) buffer_.resize(buffer_.size() * 2);
    const std::ptrdiff_t n = ReadSome(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (n < 0) {
        failed_ = true;
        return false;
    }
    if (n == 0) {
        atEnd_ = true;
        return true;
    }
    end_ += static_cast<std::size_t>(n);
    bytesRead_ += static_cast<std::uint64_t>(n);
    return true;
}

}  // namespace roots::cli
