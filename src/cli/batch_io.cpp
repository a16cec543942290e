#include "cli/batch_io.h"

#include <signal.h>
#include <unistd.h>
#ifdef _WIN32
#include "cli/windows_text.h"

#include <io.h>
#include <windows.h>
#else
#include <pthread.h>
#include <time.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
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

// Written by the signal handler, read by every thread.
std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

#ifndef _WIN32
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction savedActions[std::size(kStopSignals)];

extern "C" void AskToStop(int signal) { stopSignal.store(signal, std::memory_order_relaxed); }

sigset_t StopSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kStopSignals) sigaddset(&set, signal);
    return set;
}
#endif

}  // namespace

std::ptrdiff_t ReadSome(int fd, char* data, std::size_t size) {
    for (;;) {
        const ssize_t n = read(fd, data, ChunkOf(size));
        if (n >= 0 || errno != EINTR || StopSignal() != 0) return n;
    }
}

int StopSignal() { return stopSignal.load(std::memory_order_relaxed); }

#ifndef _WIN32
StopOnSignals::StopOnSignals() {
    stopSignal.store(0, std::memory_order_relaxed);
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        sigaction(kStopSignals[i], nullptr, &savedActions[i]);
        // nohup's SIGHUP stays ignored.
        if (savedActions[i].sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = AskToStop;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;  // no SA_RESTART: a waiting read returns
        sigaction(kStopSignals[i], &action, nullptr);
    }
}

StopOnSignals::~StopOnSignals() {
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &savedActions[i], nullptr);
}

StopSignalsBlocked::StopSignalsBlocked() {
    static_assert(sizeof(sigset_t) <= sizeof saved_);
    const sigset_t set = StopSignalSet();
    pthread_sigmask(SIG_BLOCK, &set, reinterpret_cast<sigset_t*>(saved_));
}

StopSignalsBlocked::~StopSignalsBlocked() { pthread_sigmask(SIG_SETMASK, reinterpret_cast<sigset_t*>(saved_), nullptr); }

void TakeStopSignals() {
    const sigset_t set = StopSignalSet();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void InterruptForStop(std::thread::native_handle_type thread, int signal) {
#ifdef __EMSCRIPTEN__
    // No threads there to interrupt.
    (void)thread;
    (void)signal;
#else
    pthread_kill(thread, signal);
#endif
}

void RaiseStopSignal(int signal) {
    ::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    _exit(128 + signal);
}

bool WriteExtra(int fd, std::string_view text) {
    // SIGPIPE goes to the thread that wrote: blocked here, it stays pending
    // and is taken back before it is unblocked.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &pipe, &before);
    sigset_t pendingBefore;
    sigpending(&pendingBefore);
    const bool wasPending = sigismember(&pendingBefore, SIGPIPE) == 1;
    const bool written = WriteAll(fd, text);
    if (!written && errno == EPIPE && !wasPending) {
        const timespec none{0, 0};
        while (sigtimedwait(&pipe, nullptr, &none) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return written;
}
#else
// Windows: no such signals; Ctrl+C ends the batch as before.
StopOnSignals::StopOnSignals() {}
StopOnSignals::~StopOnSignals() {}
StopSignalsBlocked::StopSignalsBlocked() {}
StopSignalsBlocked::~StopSignalsBlocked() {}
void TakeStopSignals() {}
void InterruptForStop(std::thread::native_handle_type, int) {}
void RaiseStopSignal(int signal) { std::_Exit(128 + signal); }
bool WriteExtra(int fd, std::string_view text) { return WriteAll(fd, text); }
#endif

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

// A reader that went away ends the batch silently on Windows, which has no
// SIGPIPE: its C library reports such a pipe as EINVAL (under Wine, with no
// system error code beside it); a write to standard output that worked
// before fails so for no other reason. Elsewhere EPIPE is seen only when the
// parent blocked SIGPIPE, and is reported like any failed write.
BatchOutcome WriteError() {
#ifdef _WIN32
    const bool readerGone = errno == EPIPE || errno == EINVAL;
#else
    const bool readerGone = false;
#endif
    BatchOutcome outcome{false, SystemError("writing standard output")};
    outcome.readerGone = readerGone;
    return outcome;
}

BatchOutcome OutOfMemory(std::uint64_t line) {
    // Built without allocating more than the message.
    char text[64];
    std::snprintf(text, sizeof text, "out of memory at input line %llu", static_cast<unsigned long long>(line));
    return {false, text};
}

bool LineReader::Next(std::string_view& line) {
    for (;;) {
        const char* base = buffer_.get();
        if (const void* lf = end_ > scan_ ? std::memchr(base + scan_, '\n', end_ - scan_) : nullptr) {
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

// Moves the unfinished line to the front, makes room for more after it (a
// larger buffer while one line fills it, the usual one again after), and
// reads.
bool LineReader::Fill() {
    if (StopSignal() != 0) {
        stopped_ = true;
        return false;
    }
    const std::size_t pending = end_ - begin_;
    std::size_t capacity = capacity_ < kBlockSize ? kBlockSize : capacity_;
    if (capacity - pending < kBlockSize / 2) capacity *= 2;
    if (capacity > kBlockSize && pending < kBlockSize / 2) capacity = kBlockSize;
    if (capacity != capacity_) {
        std::unique_ptr<char[]> buffer(new char[capacity]);
        if (pending > 0) std::memcpy(buffer.get(), buffer_.get() + begin_, pending);
        buffer_ = std::move(buffer);
        capacity_ = capacity;
    } else if (begin_ > 0 && pending > 0) {
        std::memmove(buffer_.get(), buffer_.get() + begin_, pending);
    }
    scan_ -= begin_;
    end_ = pending;
    begin_ = 0;
    const std::ptrdiff_t n = ReadSome(fd_, buffer_.get() + end_, capacity_ - end_);
    if (n < 0) {
        (errno == EINTR ? stopped_ : failed_) = true;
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
