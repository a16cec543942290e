// roots-cli --batch where scripts and machines are unkind: memory and threads
// that run out, inputs that would make memory grow, a progress reader that
// goes away, a caller that waits for each answer, signals, a blocked SIGPIPE,
// and error texts that would drive the terminal. Each runs the executable in
// a child of its own, with the limit or the signal set up by this test.
#include "cli/batch_result.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace roots::testing {
namespace {

using Args = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

// A child's standard streams and the set-up it gets before it runs
// roots-cli. A stream left at -1 is /dev/null.
struct ChildSetup {
    int in = -1;
    int out = -1;
    int err = -1;
    rlim_t addressSpace = RLIM_INFINITY;
    bool blockSigpipe = false;
};

void Dup(int from, int to) {
    if (from < 0) from = open("/dev/null", O_RDWR);
    dup2(from, to);
}

pid_t Start(const Args& args, const ChildSetup& setup) {
    // A child that ends early must fail the test by its output, not end the
    // test by SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> storage{ROOTS_CLI_PATH};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : storage) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        Dup(setup.in, STDIN_FILENO);
        Dup(setup.out, STDOUT_FILENO);
        Dup(setup.err, STDERR_FILENO);
        // Default dispositions and an empty mask, whatever the test's.
        for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) signal(s, SIG_DFL);
        sigset_t mask;
        sigemptyset(&mask);
        if (setup.blockSigpipe) sigaddset(&mask, SIGPIPE);
        sigprocmask(SIG_SETMASK, &mask, nullptr);
        if (setup.addressSpace != RLIM_INFINITY) {
            const rlimit limit{setup.addressSpace, setup.addressSpace};
            setrlimit(RLIMIT_AS, &limit);
        }
        setenv("LC_ALL", "C", 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

struct Ended {
    int status = -1;  // 128 + the signal when one ended it
    long peakKib = 0;
};

Ended Wait(pid_t pid) {
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    return {WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status), usage.ru_maxrss};
}

struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) == 0) {
            read = fds[0];
            write = fds[1];
        }
    }
    ~Pipe() {
        Close(read);
        Close(write);
    }
    static void Close(int& fd) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
};

// A child that reads what is written to `in` and writes what is read from
// `out`; the ends it has are closed here.
pid_t StartPiped(const Args& args, Pipe& in, Pipe& out) {
    ChildSetup setup;
    setup.in = in.read;
    setup.out = out.write;
    const pid_t pid = Start(args, setup);
    Pipe::Close(in.read);
    Pipe::Close(out.write);
    return pid;
}

// Everything from fd until its end, the deadline, or (when given) that
// many lines.
std::string ReadFrom(int fd, std::chrono::milliseconds limit = std::chrono::seconds(60),
                     std::size_t lines = SIZE_MAX) {
    std::string text;
    std::size_t seen = 0;
    const auto deadline = Clock::now() + limit;
    char block[65536];
    while (Clock::now() < deadline && seen < lines) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = read(fd, block, sizeof block);
        if (n <= 0) break;
        seen += static_cast<std::size_t>(std::count(block, block + n, '\n'));
        text.append(block, static_cast<std::size_t>(n));
    }
    return text;
}

void WriteTo(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

class TempFile {
public:
    TempFile() {
        char name[] = "/tmp/roots-cli-hostile-XXXXXX";
        fd_ = mkstemp(name);
        path_ = name;
    }
    explicit TempFile(std::string_view contents) : TempFile() { WriteTo(fd_, contents); }
    ~TempFile() {
        close(fd_);
        unlink(path_.c_str());
    }
    int Fd() const { return fd_; }
    // A new descriptor for reading it from the start.
    int OpenForReading() const { return open(path_.c_str(), O_RDONLY | O_CLOEXEC); }

private:
    int fd_ = -1;
    std::string path_;
};

// The batch's results of the lines of input, computed here, line by line.
std::string Expected(std::string_view input) {
    std::string out;
    while (!input.empty()) {
        const std::size_t lf = input.find('\n');
        std::string_view line = input.substr(0, lf);
        if (line.ends_with('\r')) line.remove_suffix(1);
        cli::AppendBatchResult(out, line, '.');
        input.remove_prefix(lf == std::string_view::npos ? input.size() : lf + 1);
    }
    return out;
}

std::string ManyLines(int count) {
    static const char* const kLines[] = {"1\t10\t3", "1\t1\t1", "0\t-5\t3", "x\t1\t1", "1\t10", "1\t-0.00025\t0"};
    std::string input;
    for (int i = 0; i < count; ++i) {
        input += kLines[i % 6];
        input += '\n';
    }
    return input;
}

// A run of roots-cli with its input from a file and its outputs collected.
struct Finished {
    Ended ended;
    std::string out;
    std::string err;
};

Finished RunOnFile(const Args& args, const TempFile& input, ChildSetup setup = {}) {
    Pipe out, err;
    setup.in = input.OpenForReading();
    setup.out = out.write;
    setup.err = err.write;
    const pid_t pid = Start(args, setup);
    close(setup.in);
    Pipe::Close(out.write);
    Pipe::Close(err.write);
    Finished run;
    // Both at once, so that neither pipe fills.
    std::thread errReader([&] { run.err = ReadFrom(err.read); });
    run.out = ReadFrom(out.read);
    errReader.join();
    run.ended = Wait(pid);
    return run;
}

bool Skipped() {
#ifdef ROOTS_CLI_EMULATOR
    return true;  // limits and signals would reach the emulator, not the program
#else
    return false;
#endif
}

// Memory limits and figures mean nothing for a program whose sanitizer
// reserves terabytes and keeps what is freed.
bool MemorySkipped() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return true;
#else
    return Skipped();
#endif
#else
    return Skipped();
#endif
}

// ---------------------------------------------------------------------------
// Memory and threads that run out

TEST(BatchUnderLimits, OutOfMemoryWritesTheLinesBeforeAndExitsThree) {
    if (MemorySkipped()) GTEST_SKIP();
    // A thousand lines, then a line of 1 GiB (a sparse file: zero bytes and
    // no line end) in 768 MiB of address space.
    const std::string good = ManyLines(1000);
    const TempFile input(good);
    ASSERT_EQ(ftruncate(input.Fd(), static_cast<off_t>(good.size() + (std::size_t{1} << 30))), 0);
    for (const std::string jobs : {"1", "4"}) {
        ChildSetup setup;
        setup.addressSpace = rlim_t{768} << 20;
        const Finished run = RunOnFile({"--batch", "--jobs", jobs}, input, setup);
        EXPECT_EQ(run.ended.status, 3) << jobs << " jobs";
        EXPECT_EQ(run.err, "roots-cli: out of memory at input line 1001\n") << jobs << " jobs";
        EXPECT_TRUE(run.out == Expected(good)) << jobs << " jobs: the results before the long line differ";
    }
}

TEST(BatchUnderLimits, ThreadsThatCannotStartMeanFewerThreads) {
    if (MemorySkipped()) GTEST_SKIP();
    // Each thread's stack takes address space: 1024 of them cannot start in
    // a gigabyte, some can.
    const std::string lines = ManyLines(20000);
    const TempFile input(lines);
    ChildSetup setup;
    setup.addressSpace = rlim_t{1} << 30;
    const Finished run = RunOnFile({"--batch", "--jobs", "1024"}, input, setup);
    EXPECT_EQ(run.ended.status, 0);
    EXPECT_TRUE(std::regex_match(run.err, std::regex("roots-cli: could start only ([0-9]+) of 1024 calculating "
                                                     "threads; going on with \\1\n")))
        << run.err;
    EXPECT_TRUE(run.out == Expected(lines)) << "output differs";
}

// Peak memory is bounded by bytes: lines that make large results (the usage
// error of an empty line is 90 bytes), lines of a mebibyte, any jobs.
TEST(BatchUnderLimits, PeakMemoryStaysWithinSixtyFourMebibytes) {
    if (MemorySkipped()) GTEST_SKIP();
    const TempFile empty(std::string(3000000, '\n'));
    std::string longLines;
    for (int i = 0; i < 48; ++i) longLines += "1\t" + std::string(std::size_t{1} << 20, i % 2 ? '7' : '\xff') + "\t1\n";
    const TempFile longInput(longLines);
    for (const TempFile* input : {&empty, &longInput}) {
        for (const std::string jobs : {"1", "15", "64"}) {
            const Finished run = RunOnFile({"--batch", "--jobs", jobs}, *input);
            EXPECT_EQ(run.ended.status, 0) << jobs;
            EXPECT_LE(run.ended.peakKib, 64 * 1024) << jobs << " jobs, " << (input == &empty ? "empty" : "long") << " lines";
        }
    }
}

TEST(BatchUnderLimits, ALongLineIsCalculatedAloneAndTheMemoryShrinksBackAfterIt) {
    if (MemorySkipped()) GTEST_SKIP();
    // A line of 64 MiB, then short lines while the input stays open: once
    // their results are out (line by line, so that they come while it
    // waits), what the process holds is back to normal.
    const std::string longLine = "1\t" + std::string(std::size_t{64} << 20, '5') + "\t1\n";
    const std::string after = ManyLines(1000);
    for (const std::string jobs : {"1", "4"}) {
        Pipe in, out;
        const pid_t pid = StartPiped({"--batch", "--line-buffered", "--jobs", jobs}, in, out);
        std::thread writer([&] {
            WriteTo(in.write, longLine);
            WriteTo(in.write, after);
        });
        const std::string got = ReadFrom(out.read, std::chrono::seconds(60), 1001);
        writer.join();
        // Its last result is out just before it gives the memory back: a
        // moment to do so.
        long rssKib = -1;
        for (int tries = 0; tries < 40 && !(rssKib > 0 && rssKib < 32 * 1024); ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::ifstream status("/proc/" + std::to_string(pid) + "/status");
            for (std::string field; status >> field;) {
                if (field == "VmRSS:") status >> rssKib;
            }
        }
        Pipe::Close(in.write);
        ReadFrom(out.read);
        const Ended ended = Wait(pid);
        EXPECT_EQ(ended.status, 0) << jobs;
        EXPECT_GT(ended.peakKib, 128 * 1024) << jobs << " jobs: the long line needed memory";
        EXPECT_GT(rssKib, 0) << jobs;
        EXPECT_LT(rssKib, 32 * 1024) << jobs << " jobs: memory after the long line";
        EXPECT_TRUE(got == Expected(longLine + after)) << jobs << " jobs: output differs";
    }
}

// ---------------------------------------------------------------------------
// Progress, line buffering

TEST(BatchExtras, AProgressReaderThatGoesAwayStopsTheProgressNotTheBatch) {
    if (Skipped()) GTEST_SKIP();
    const std::string lines = ManyLines(400000);
    for (const std::string jobs : {"1", "4"}) {
        Pipe in, out, err;
        Pipe::Close(err.read);  // standard error leads nowhere
        ChildSetup setup{in.read, out.write, err.write};
        const pid_t pid = Start({"--batch", "--progress", "--jobs", jobs}, setup);
        Pipe::Close(in.read);
        Pipe::Close(out.write);
        Pipe::Close(err.write);
        // Two parts 0.6 s apart: a drawing is due between them.
        std::thread writer([&] {
            WriteTo(in.write, std::string_view(lines).substr(0, lines.size() / 2));
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            WriteTo(in.write, std::string_view(lines).substr(lines.size() / 2));
            Pipe::Close(in.write);
        });
        const std::string got = ReadFrom(out.read);
        writer.join();
        EXPECT_EQ(Wait(pid).status, 0) << jobs;
        EXPECT_TRUE(got == Expected(lines)) << jobs << " jobs: " << got.size() << " bytes of output";
    }
}

TEST(BatchExtras, LineBufferedAnswersEachLineWhileTheInputStaysOpen) {
    if (Skipped()) GTEST_SKIP();
    for (const std::string jobs : {"1", "4"}) {
        Pipe in, out;
        const pid_t pid = StartPiped({"--batch", "--line-buffered", "--jobs", jobs}, in, out);
        // A coprocess: one line, then its answer, then the next.
        for (const std::string line : {"1\t10\t3", "1\t1\t1", "x\t1\t1"}) {
            WriteTo(in.write, line + "\n");
            const std::string answer = ReadFrom(out.read, std::chrono::seconds(10), 1);
            EXPECT_EQ(answer, Expected(line + "\n")) << jobs << " jobs";
        }
        Pipe::Close(in.write);
        EXPECT_EQ(ReadFrom(out.read), "");
        EXPECT_EQ(Wait(pid).status, 0);
    }
}

// ---------------------------------------------------------------------------
// Signals

// Whether text is whole lines of expected, from its start.
bool IsWholeLinesOf(const std::string& text, const std::string& expected) {
    return (text.empty() || text.back() == '\n') && expected.compare(0, text.size(), text) == 0;
}

TEST(BatchSignals, AStopSignalEndsOnAWholeLineWithTheSignalsStatus) {
    if (Skipped()) GTEST_SKIP();
    const std::string lines = ManyLines(300000);
    const std::string expected = Expected(lines);
    const TempFile input(lines);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        for (const std::string jobs : {"1", "4"}) {
            const std::string what = std::string(strsignal(signal)) + ", " + jobs + " jobs";
            // While it writes into a pipe that nobody reads: the signal comes
            // in the middle of a block.
            {
                Pipe out;
                ChildSetup setup;
                setup.in = input.OpenForReading();
                setup.out = out.write;
                const pid_t pid = Start({"--batch", "--jobs", jobs}, setup);
                close(setup.in);
                Pipe::Close(out.write);
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                kill(pid, signal);
                const std::string got = ReadFrom(out.read);
                EXPECT_EQ(Wait(pid).status, 128 + signal) << what;
                EXPECT_GT(got.size(), 0u) << what;
                EXPECT_LT(got.size(), expected.size()) << what << ": it did not stop";
                EXPECT_TRUE(IsWholeLinesOf(got, expected)) << what << ": ends in " << got.substr(got.size() - std::min<std::size_t>(got.size(), 40));
            }
            // While it waits for more input: the lines it has, then the end.
            {
                Pipe in, out;
                const pid_t pid = StartPiped({"--batch", "--jobs", jobs}, in, out);
                const std::string some = ManyLines(1000);
                WriteTo(in.write, some + "1\t10");  // and half a line
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                kill(pid, signal);
                const std::string got = ReadFrom(out.read, std::chrono::seconds(10));
                EXPECT_EQ(Wait(pid).status, 128 + signal) << what;
                EXPECT_TRUE(got == Expected(some)) << what << ": " << got.size() << " bytes";
            }
        }
    }
}

TEST(BatchSignals, WithSigpipeBlockedAClosedPipeSaysOneLineAndExitsThree) {
    if (Skipped()) GTEST_SKIP();
    const TempFile input(ManyLines(200000));
    for (const std::string jobs : {"1", "4"}) {
        Pipe out, err;
        ChildSetup setup;
        setup.in = input.OpenForReading();
        setup.out = out.write;
        setup.err = err.write;
        setup.blockSigpipe = true;
        const pid_t pid = Start({"--batch", "--jobs", jobs}, setup);
        close(setup.in);
        Pipe::Close(out.write);
        Pipe::Close(err.write);
        char some[100];
        EXPECT_GT(read(out.read, some, sizeof some), 0);
        Pipe::Close(out.read);
        const std::string message = ReadFrom(err.read);
        EXPECT_EQ(Wait(pid).status, 3) << jobs;
        EXPECT_EQ(message, "roots-cli: writing standard output: Broken pipe\n") << jobs;
    }
}

// ---------------------------------------------------------------------------
// Terminals

// The A B C form's error text on standard error, with it a terminal (a
// pseudo-terminal read here) or a pipe.
std::string ErrorTextOn(bool terminal, const Args& args) {
    int reader = -1;
    int child = -1;
    Pipe pipe;
    if (terminal) {
        reader = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(reader);
        unlockpt(reader);
        child = open(ptsname(reader), O_RDWR | O_NOCTTY);
    } else {
        reader = pipe.read;
        child = pipe.write;
    }
    ChildSetup setup;
    setup.err = child;
    const pid_t pid = Start(args, setup);
    close(child);
    if (!terminal) pipe.write = -1;
    const std::string text = ReadFrom(reader, std::chrono::seconds(10));  // a terminal ends in EIO
    EXPECT_EQ(Wait(pid).status, 1);
    if (terminal) close(reader);
    return text;
}

TEST(ErrorTextOnATerminal, ControlCharactersAreShownEscapedThereOnly) {
    if (Skipped()) GTEST_SKIP();
    // The first would set the terminal's title; C1 controls, DEL, the
    // backslash that starts an escape; a Cyrillic letter and a byte of a
    // single-byte code page stay as they are.
    const std::string text = "\x1b]0;pwned\a\x7f\xc2\x9b\\\xd0\x96\xe9";
    const std::string message = "'" + text + "' is not a valid floating point value.";
    EXPECT_EQ(ErrorTextOn(false, {text, "1", "1"}), message + "\n");
    EXPECT_EQ(ErrorTextOn(true, {text, "1", "1"}),
              "'\\033]0;pwned\\a\\177\\302\\233\\\\\xd0\x96\xe9' is not a valid floating point value.\r\n");
}

}  // namespace
}  // namespace roots::testing
