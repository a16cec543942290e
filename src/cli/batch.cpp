#include "cli/batch.h"

#include "cli/json_text.h"
#include "cli/progress.h"
#include "numtext/display_text.h"
#include "solver/arithmetic_mode.h"
#include "solver/errors.h"
#include "solver/roots.h"

#include <unistd.h>
#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace roots::cli {
namespace {

// Big enough that reads and writes are rare next to the calculations.
constexpr std::size_t kBlockSize = 256 * 1024;

// The input of one parallel work item. A line of about 30 bytes gives about
// 250 bytes of JSON, so a chunk with its results takes about a megabyte.
constexpr std::size_t kChunkSize = 64 * 1024;

// Chunks in circulation: two per job, one being read and one being written,
// so that no job waits; at most 66, which keeps 64 jobs busy and memory
// below a hundred megabytes for any number of jobs.
std::size_t ChunkCount(unsigned jobs) { return std::min<std::size_t>(2 * std::size_t{jobs} + 2, 66); }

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

// A failed write's outcome. A reader that went away (EPIPE, seen only where
// SIGPIPE does not end the process first, as on Windows) is not reported.
// Windows' C library reports a pipe whose reader closed it as EINVAL (under
// Wine, with no system error code beside it); a write to standard output
// that worked before fails so for no other reason.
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

// One line's end: without its line feed and without one carriage return
// before it.
std::string_view WithoutLineEnd(const char* begin, const char* end) {
    if (end != begin && end[-1] == '\r') --end;
    return {begin, static_cast<std::size_t>(end - begin)};
}

// Hands out the lines of a file descriptor as views into one buffer, which
// grows only when a single line does not fit.
class LineReader {
public:
    explicit LineReader(int fd) : fd_(fd), buffer_(kBlockSize) {}

    // The next line without its line end. False at the end of input or on a
    // read error.
    bool Next(std::string_view& line) {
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

    bool Failed() const { return failed_; }

    // Bytes of input handed out as lines so far.
    std::uint64_t Consumed() const { return bytesRead_ - (end_ - begin_); }

private:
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
                bytesRead_ += static_cast<std::uint64_t>(n);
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
    std::uint64_t bytesRead_ = 0;
    bool atEnd_ = false;
    bool failed_ = false;
};

// Output written through a pointer: the storage is kept at least as large
// as the content, so making room costs a comparison. It is not cleared
// either: memory the output has not reached stays untouched, and so not
// resident.
class OutputBuffer {
public:
    // Room for n more bytes after the content; what is written there
    // becomes content with Commit.
    char* Room(std::size_t n) {
        if (capacity_ - used_ < n) [[unlikely]] Grow(n);
        return storage_.get() + used_;
    }
    void Commit(const char* end) { used_ = static_cast<std::size_t>(end - storage_.get()); }

    std::string_view View() const { return {storage_.get(), used_}; }
    std::size_t Size() const { return used_; }
    void Clear() { used_ = 0; }

private:
    [[gnu::noinline]] void Grow(std::size_t n) {
        const std::size_t capacity = std::max(2 * capacity_, used_ + n);
        std::unique_ptr<char[]> storage(new char[capacity]);
        if (used_ > 0) std::memcpy(storage.get(), storage_.get(), used_);
        storage_ = std::move(storage);
        capacity_ = capacity;
    }

    std::unique_ptr<char[]> storage_;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
};

char* Put(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// The JSON string of bytes of any length, quotes included, written piece by
// piece so that the room asked for stays small.
void PutJsonString(OutputBuffer& out, std::string_view bytes) {
    char* p = out.Room(1);
    *p++ = '"';
    out.Commit(p);
    while (!bytes.empty()) {
        const std::size_t piece = JsonPieceLength(bytes, kJsonPieceSize);
        out.Commit(WriteJsonStringContent(out.Room(kMaxJsonBytesPerByte * piece), bytes.substr(0, piece)));
        bytes.remove_prefix(piece);
    }
    p = out.Room(1);
    *p++ = '"';
    out.Commit(p);
}

// The longest JSON number WriteJsonNumber writes: "-2.2250738585072014e-308".
constexpr std::size_t kMaxJsonNumberLength = 24;

char* WriteJsonNumber(char* out, double d);

// ,"values":{...} with the first `count` of a, b, c, x1, x2.
constexpr std::size_t kMaxValuesLength = 12 + 5 * (6 + kMaxJsonNumberLength) + 1;

char* PutValues(char* out, const RootValues& values, int count) {
    static constexpr std::string_view kNames[] = {R"("a":)", R"("b":)", R"("c":)", R"("x1":)", R"("x2":)"};
    const double stored[] = {values.a, values.b, values.c, values.x1, values.x2};
    out = Put(out, R"(,"values":{)");
    for (int i = 0; i < count; ++i) {
        if (i > 0) *out++ = ',';
        out = Put(out, kNames[i]);
        out = WriteJsonNumber(out, stored[i]);
    }
    *out++ = '}';
    return out;
}

// The result text of a line with roots and its number texts apart: what
// follows each label up to the next line. Found by the labels with their
// line separators before them, which no number text can hold (it has at
// most one character that is not a digit, "-" or "E"), so any separator, a
// carriage return included, splits right.
void PutRoots(OutputBuffer& out, std::string_view text, bool plainSeparator) {
    static constexpr std::string_view kSecondLine = "\rx1= ";
    static constexpr std::string_view kThirdLine = "\rx2= ";
    static_assert(kSecondLine.substr(1) == kFirstRootLabel && kThirdLine.substr(1) == kSecondRootLabel);
    static_assert(kSecondLine.front() == kLineSeparator);
    const std::size_t second = text.find(kSecondLine);
    const std::size_t third = text.find(kThirdLine, second + kSecondLine.size());
    const std::size_t dBegin = kDiscriminantLabel.size();
    const std::size_t x1Begin = second + kSecondLine.size();
    const std::string_view d = text.substr(dBegin, second - dBegin);
    const std::string_view x1 = text.substr(x1Begin, third - x1Begin);
    const std::string_view x2 = text.substr(third + kThirdLine.size());

    // The core writes exactly label, number, line separator, ..., so the
    // text is written from its parts: the labels need no escaping, and the
    // number texts none when the separator needs none.
    static_assert(IsVerbatimInJson(kDiscriminantLabel) && IsVerbatimInJson(kFirstRootLabel) &&
                  IsVerbatimInJson(kSecondRootLabel));
    if (plainSeparator && text.starts_with(kDiscriminantLabel) && d.size() <= kMaxDisplayTextLength &&
        x1.size() <= kMaxDisplayTextLength && x2.size() <= kMaxDisplayTextLength) {
        constexpr std::string_view kEscapedLineSeparator = "\\r";
        static_assert(kLineSeparator == '\r');
        constexpr std::size_t kFixed = 64 + kDiscriminantLabel.size() + kSecondLine.size() + kThirdLine.size();
        char* p = out.Room(kFixed + 2 * 3 * kMaxDisplayTextLength);
        p = Put(p, R"({"status":"ok","text":")");
        p = Put(p, kDiscriminantLabel);
        p = Put(p, d);
        p = Put(p, kEscapedLineSeparator);
        p = Put(p, kFirstRootLabel);
        p = Put(p, x1);
        p = Put(p, kEscapedLineSeparator);
        p = Put(p, kSecondRootLabel);
        p = Put(p, x2);
        p = Put(p, R"(","d":")");
        p = Put(p, d);
        p = Put(p, R"(","x1":")");
        p = Put(p, x1);
        p = Put(p, R"(","x2":")");
        p = Put(p, x2);
        *p++ = '"';
        out.Commit(p);
        return;
    }
    out.Commit(Put(out.Room(32), R"({"status":"ok","text":)"));
    PutJsonString(out, text);
    out.Commit(Put(out.Room(8), R"(,"d":)"));
    PutJsonString(out, d);
    out.Commit(Put(out.Room(8), R"(,"x1":)"));
    PutJsonString(out, x1);
    out.Commit(Put(out.Room(8), R"(,"x2":)"));
    PutJsonString(out, x2);
}

void WriteBatchResult(OutputBuffer& out, std::string_view line, char separator);

// The results of the lines of [begin, end), which holds whole lines; a last
// line without a line feed counts when it is not empty.
std::uint64_t AppendChunkResults(OutputBuffer& out, const char* begin, const char* end, char separator) {
    std::uint64_t lines = 0;
    while (begin != end) {
        const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', static_cast<std::size_t>(end - begin)));
        const char* lineEnd = lf != nullptr ? lf : end;
        WriteBatchResult(out, WithoutLineEnd(begin, lineEnd), separator);
        ++lines;
        begin = lf != nullptr ? lf + 1 : end;
    }
    return lines;
}

BatchOutcome RunSingleThreaded(int inputFd, int outputFd, const BatchOptions& options,
                               std::optional<ProgressMeter>& progress) {
    LineReader reader(inputFd);
    OutputBuffer out;
    out.Room(kBlockSize + kBlockSize / 4);
    std::string_view line;
    std::uint64_t lines = 0;
    while (reader.Next(line)) {
        WriteBatchResult(out, line, options.separator);
        ++lines;
        if (out.Size() >= kBlockSize) {
            if (!WriteAll(outputFd, out.View())) return WriteError();
            out.Clear();
            if (progress) progress->Update(reader.Consumed(), lines);
        }
    }
    if (reader.Failed()) {
        const BatchOutcome failure{false, SystemError("reading standard input")};
        WriteAll(outputFd, out.View());  // the lines that were read still get their results
        return failure;
    }
    if (!WriteAll(outputFd, out.View())) return WriteError();
    return {};
}

// The parallel batch: a reader cuts the input into chunks of whole lines,
// workers calculate them in any order, and the calling thread writes their
// results in input order. A fixed set of chunks circulates, so memory is
// bounded: the reader waits for a free chunk, the writer frees one once it is
// written.
class ParallelBatch : public std::enable_shared_from_this<ParallelBatch> {
public:
    ParallelBatch(int inputFd, int outputFd, const BatchOptions& options)
        : inputFd_(inputFd), outputFd_(outputFd), options_(options), slots_(ChunkCount(options.jobs)) {
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            chunks_.push_back(std::make_unique<Chunk>());
            free_.push_back(chunks_.back().get());
        }
    }

    BatchOutcome Run(std::optional<ProgressMeter>& progress) {
        // The reader owns the batch too: after a failure it may be waiting in
        // read() for input that never comes, and is then left behind.
        std::thread reader([self = shared_from_this()] { self->Read(); });
        std::vector<std::thread> workers;
        for (unsigned i = 0; i < options_.jobs; ++i) workers.emplace_back([this] { Work(); });
        BatchOutcome outcome = Write(progress);
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        freeCv_.notify_all();
        workCv_.notify_all();
        for (std::thread& t : workers) t.join();
        if (outcome.ok) {
            reader.join();  // it has seen the end of the input
        } else {
            reader.detach();
        }
        if (outcome.ok && !readError_.empty()) outcome = {false, readError_};
        if (outcome.ok && !workError_.empty()) outcome = {false, workError_};
        return outcome;
    }

private:
    struct Chunk {
        std::string input;
        OutputBuffer output;
        std::uint64_t sequence = 0;
        std::uint64_t inputEnd = 0;  // input offset after this chunk
        std::uint64_t lines = 0;
        bool done = false;
    };

    // Fills chunks with whole lines: everything after the last line feed
    // moves on to the next chunk. A line longer than a chunk makes its chunk
    // grow to hold it.
    void Read() {
        std::string carry;
        std::uint64_t offset = 0;
        std::uint64_t sequence = 0;
        bool atEnd = false;
        while (!atEnd) {
            Chunk* chunk = nullptr;
            {
                std::unique_lock lock(mutex_);
                freeCv_.wait(lock, [this] { return stopping_ || !free_.empty(); });
                if (stopping_) return;
                chunk = free_.back();
                free_.pop_back();
            }
            std::string& input = chunk->input;
            input.swap(carry);
            carry.clear();
            std::size_t lastLf = std::string::npos;
            while (!atEnd && (input.size() < kChunkSize || lastLf == std::string::npos)) {
                const std::size_t before = input.size();
                input.resize(std::max(before + kChunkSize / 2, kChunkSize));
                const ssize_t n = read(inputFd_, input.data() + before, ChunkOf(input.size() - before));
                if (n < 0 && errno == EINTR) {
                    input.resize(before);
                    continue;
                }
                if (n <= 0) {
                    input.resize(before);
                    if (n < 0) {
                        // What was read before the failure still gets its
                        // results; an unfinished line does not.
                        readError_ = SystemError("reading standard input");
                        if (lastLf == std::string::npos) {
                            input.clear();
                        } else {
                            input.resize(lastLf + 1);
                        }
                    }
                    atEnd = true;
                    break;
                }
                input.resize(before + static_cast<std::size_t>(n));
                // Only the new bytes are searched: a long line costs one pass.
                const std::size_t found = std::string_view(input).substr(before).rfind('\n');
                if (found != std::string_view::npos) lastLf = before + found;
            }
            if (!atEnd && lastLf + 1 < input.size()) {
                carry.assign(input, lastLf + 1);
                input.resize(lastLf + 1);
            }
            offset += input.size();
            chunk->inputEnd = offset;
            chunk->sequence = sequence;
            chunk->done = false;
            {
                const std::lock_guard lock(mutex_);
                Slot(sequence) = chunk;
                work_.push_back(chunk);
                ++sequence;
                if (atEnd) chunkCount_ = sequence;
            }
            workCv_.notify_one();
            doneCv_.notify_one();
        }
    }

    void Work() {
        // The arithmetic mode belongs to a thread: each sets it up for itself.
        FloatingPointSetup();
        for (;;) {
            Chunk* chunk = nullptr;
            {
                std::unique_lock lock(mutex_);
                workCv_.wait(lock, [this] { return stopping_ || !work_.empty(); });
                if (stopping_) return;
                chunk = work_.front();
                work_.pop_front();
            }
            chunk->output.Clear();
            try {
                chunk->lines = AppendChunkResults(chunk->output, chunk->input.data(),
                                                  chunk->input.data() + chunk->input.size(), options_.separator);
            } catch (const std::exception& error) {
                // Only running out of memory gets here.
                const std::lock_guard lock(mutex_);
                if (workError_.empty()) workError_ = error.what();
                chunk->output.Clear();
            }
            {
                const std::lock_guard lock(mutex_);
                chunk->done = true;
            }
            doneCv_.notify_one();
        }
    }

    BatchOutcome Write(std::optional<ProgressMeter>& progress) {
        std::uint64_t lines = 0;
        for (std::uint64_t next = 0;; ++next) {
            Chunk* chunk = nullptr;
            {
                std::unique_lock lock(mutex_);
                doneCv_.wait(lock, [&] {
                    if (next == chunkCount_ || !workError_.empty()) return true;
                    Chunk* c = Slot(next);
                    return c != nullptr && c->sequence == next && c->done;
                });
                if (next == chunkCount_) return {};
                if (!workError_.empty()) return {false, workError_};
                chunk = Slot(next);
                Slot(next) = nullptr;
            }
            if (!WriteAll(outputFd_, chunk->output.View())) return WriteError();
            lines += chunk->lines;
            if (progress) progress->Update(chunk->inputEnd, lines);
            {
                const std::lock_guard lock(mutex_);
                free_.push_back(chunk);
            }
            freeCv_.notify_one();
        }
    }

    // Where chunk n waits between reading and writing (the mutex held).
    Chunk*& Slot(std::uint64_t n) { return slots_[static_cast<std::size_t>(n % slots_.size())]; }

    int inputFd_;
    int outputFd_;
    BatchOptions options_;

    std::mutex mutex_;
    std::condition_variable freeCv_;  // a chunk was freed
    std::condition_variable workCv_;  // a chunk was read
    std::condition_variable doneCv_;  // a chunk was calculated, or the input ended
    std::vector<std::unique_ptr<Chunk>> chunks_;
    std::vector<Chunk*> free_;
    std::deque<Chunk*> work_;
    std::vector<Chunk*> slots_;  // chunk n, read and not yet written, at n % size
    std::uint64_t chunkCount_ = UINT64_MAX;  // known once the input has ended
    bool stopping_ = false;
    std::string readError_;  // written by the reader before it sets chunkCount_
    std::string workError_;
};


#if defined(__cpp_lib_to_chars) && FLT_EVAL_METHOD == 0
// Removes up to `most` trailing zeros of m and returns how many. Most
// values have none: one test.
int StripTrailingZeros(std::uint64_t& m, int most) {
    int stripped = 0;
    while (stripped < most && m % 10 == 0) {
        m /= 10;
        ++stripped;
    }
    return stripped;
}

// The shortest JSON number of d when it is a decimal of at most 15
// significant digits with no more than 8 decimals and below 10^7, or an
// integer below 2^53, as most coefficients and every first root are; else
// nullptr. The text is std::to_chars's: such a decimal that reads back to d
// is its only decimal of at most 15 digits that does (doubles keep 15
// digits), hence the shortest, and to_chars lays it out in the notation
// that gives the fewer characters, fixed on a tie.
char* WriteShortDecimal(char* out, double d) {
    static constexpr double kPowersOfTen[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    constexpr int kMaxDecimals = 8;
    const bool negative = d < 0;
    const double v = negative ? -d : d;  // NaN fails every comparison below
    std::uint64_t m = 0;  // v = m · 10^q
    int q = 0;
    if (v >= 1 && v < 0x1p53 && static_cast<double>(static_cast<std::uint64_t>(v)) == v) {
        // An integer is exact: its digits are the only shortest ones.
        m = static_cast<std::uint64_t>(v);
        q = StripTrailingZeros(m, 15);
    } else if (v > 0 && v < kPowersOfTen[7]) {
        const double scaled = v * kPowersOfTen[kMaxDecimals];  // below 10^15
        const auto k = static_cast<std::uint64_t>(scaled + 0.5);
        // Far from an integer: more decimals than kept here. Close is only a
        // candidate; the division decides.
        const double gap = scaled - static_cast<double>(k);
        if (k == 0 || gap > scaled * 0x1p-50 || -gap > scaled * 0x1p-50) return nullptr;
        m = k;
        q = StripTrailingZeros(m, kMaxDecimals - 1) - kMaxDecimals;
        // One correctly rounded division: the double nearest m · 10^q.
        if (static_cast<double>(m) / kPowersOfTen[-q] != v) return nullptr;
    } else {
        return nullptr;
    }

    char digits[20];
    char* first = digits + sizeof digits;
    for (std::uint64_t rest = m; rest != 0; rest /= 10) *--first = static_cast<char>('0' + rest % 10);
    const int s = static_cast<int>(digits + sizeof digits - first);
    const int e = s - 1 + q;  // v = d1.d2d3... · 10^e, |e| < 16
    const int fixedLength = q >= 0 ? s + q : (e >= 0 ? s + 1 : 2 - q);
    const int scientificLength = s + (s > 1 ? 1 : 0) + 4;

    if (negative) *out++ = '-';
    if (fixedLength <= scientificLength) {
        if (q >= 0) {
            out = Put(out, {first, static_cast<std::size_t>(s)});
            for (int i = 0; i < q; ++i) *out++ = '0';
        } else if (e >= 0) {
            out = Put(out, {first, static_cast<std::size_t>(e + 1)});
            *out++ = '.';
            out = Put(out, {first + e + 1, static_cast<std::size_t>(s - e - 1)});
        } else {
            *out++ = '0';
            *out++ = '.';
            for (int i = 0; i < -e - 1; ++i) *out++ = '0';
            out = Put(out, {first, static_cast<std::size_t>(s)});
        }
    } else {
        *out++ = first[0];
        if (s > 1) {
            *out++ = '.';
            out = Put(out, {first + 1, static_cast<std::size_t>(s - 1)});
        }
        *out++ = 'e';
        *out++ = e < 0 ? '-' : '+';
        const int magnitude = e < 0 ? -e : e;
        *out++ = static_cast<char>('0' + magnitude / 10);
        *out++ = static_cast<char>('0' + magnitude % 10);
    }
    return out;
}
#endif

// d as a JSON number that reads back to the same double: the shortest such
// decimal; negative zero as -0.0. Room for kMaxJsonNumberLength bytes.
char* WriteJsonNumber(char* out, double d) {
    if (d == 0) return Put(out, std::signbit(d) ? std::string_view("-0.0") : std::string_view("0"));
#ifdef __cpp_lib_to_chars
#if FLT_EVAL_METHOD == 0
    if (char* end = WriteShortDecimal(out, d)) return end;
#endif
    return std::to_chars(out, out + kMaxJsonNumberLength, d).ptr;
#else
    // A standard library without floating-point to_chars (the web build's):
    // the fewest significant digits that read back to d, 17 at most.
    char buffer[32];
    int length = 0;
    for (int digits = 1; digits <= 17; ++digits) {
        length = std::snprintf(buffer, sizeof buffer, "%.*g", digits, d);
        if (std::strtod(buffer, nullptr) == d) break;
    }
    return Put(out, {buffer, static_cast<std::size_t>(length)});
#endif
}

void PutError(OutputBuffer& out, std::string_view kind, std::string_view message) {
    out.Commit(Put(out.Room(32), R"({"status":"error","kind":)"));
    PutJsonString(out, kind);
    out.Commit(Put(out.Room(16), R"(,"message":)"));
    PutJsonString(out, message);
}

void WriteBatchResult(OutputBuffer& out, std::string_view line, char separator) {
    const std::size_t firstTab = line.find(kFieldSeparator);
    const std::size_t secondTab =
        firstTab == std::string_view::npos ? firstTab : line.find(kFieldSeparator, firstTab + 1);
    if (secondTab == std::string_view::npos || line.find(kFieldSeparator, secondTab + 1) != std::string_view::npos) {
        const std::size_t fields = static_cast<std::size_t>(std::count(line.begin(), line.end(), kFieldSeparator)) + 1;
        PutError(out, "usage", "expected 3 tab-separated fields, found " + std::to_string(fields));
        out.Commit(Put(out.Room(2), "}\n"));
        return;
    }
    RootValues values;
    const Outcome outcome = SolveQuadratic(values, line.substr(0, firstTab),
                                           line.substr(firstTab + 1, secondTab - firstTab - 1),
                                           line.substr(secondTab + 1), separator);
    // Nothing is written before the calculation has ended. The five values
    // in the JSON are a, b, c, x1, x2: d, the fourth stored, is shown as its
    // text.
    const bool plainSeparator = IsVerbatimInJson({&separator, 1});
    switch (outcome.status) {
        case Outcome::Status::Roots:
            PutRoots(out, outcome.text, plainSeparator);
            break;
        case Outcome::Status::NoRoots: {
            // The core's one no-roots text goes out as it is.
            static_assert(IsVerbatimInJson(kNoRootsMessage));
            if (outcome.text == kNoRootsMessage) {
                char* p = out.Room(32 + kNoRootsMessage.size());
                p = Put(p, R"({"status":"noroots","text":")");
                p = Put(p, kNoRootsMessage);
                *p++ = '"';
                out.Commit(p);
            } else {
                out.Commit(Put(out.Room(32), R"({"status":"noroots","text":)"));
                PutJsonString(out, outcome.text);
            }
            char buffer[kMaxDisplayTextLength];
            const std::string_view d(buffer, LayOutDisplayText(DecomposeForDisplay(outcome.d), separator, buffer));
            out.Commit(Put(out.Room(8), R"(,"d":)"));
            if (plainSeparator) {
                char* p = out.Room(2 + d.size());
                *p++ = '"';
                p = Put(p, d);
                *p++ = '"';
                out.Commit(p);
            } else {
                PutJsonString(out, d);
            }
            break;
        }
        case Outcome::Status::Error:
            PutError(out, ErrorKindName(outcome.kind), outcome.text);
            break;
    }
    char* p = out.Room(kMaxValuesLength + 2);
    p = PutValues(p, values, outcome.written <= 3 ? outcome.written : outcome.written - 1);
    out.Commit(Put(p, "}\n"));
}

}  // namespace

void AppendJsonNumber(std::string& out, double d) {
    char buffer[kMaxJsonNumberLength];
    out.append(buffer, WriteJsonNumber(buffer, d));
}

void AppendBatchResult(std::string& out, std::string_view line, char separator) {
    OutputBuffer buffer;
    WriteBatchResult(buffer, line, separator);
    out += buffer.View();
}

BatchOutcome RunBatch(int inputFd, int outputFd, const BatchOptions& options) {
    std::optional<ProgressMeter> progress;
    if (options.progressFd >= 0) progress.emplace(options.progressFd, options.inputBytes);
    const BatchOutcome outcome = options.jobs <= 1 ? RunSingleThreaded(inputFd, outputFd, options, progress)
                                                   : std::make_shared<ParallelBatch>(inputFd, outputFd, options)->Run(progress);
    if (progress) progress->Finish();
    return outcome;
}

unsigned AvailableProcessors() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
#endif
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 0 ? hardware : 1;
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
