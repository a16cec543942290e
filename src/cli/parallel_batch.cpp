#include "cli/parallel_batch.h"

#include "cli/batch_io.h"
#include "cli/batch_result.h"
#include "cli/output_buffer.h"
#include "solver/arithmetic_mode.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace roots::cli {
namespace {

// The input of one parallel work item. A line of about 30 bytes gives about
// 250 bytes of JSON, so a chunk with its results takes about a megabyte.
constexpr std::size_t kChunkSize = 64 * 1024;

// Chunks in circulation: two per job, one being read and one being written,
// so that no job waits; at most 66, which keeps 64 jobs busy and memory
// below a hundred megabytes for any number of jobs.
std::size_t ChunkCount(unsigned jobs) { return std::min<std::size_t>(2 * std::size_t{jobs} + 2, 66); }

// The results of the lines of [begin, end), which holds whole lines; a last
// line without a line feed counts when it is not empty.
std::uint64_t AppendChunkResults(OutputBuffer& out, const char* begin, const char* end, BatchLineWriter write,
                                 char separator) {
    std::uint64_t lines = 0;
    while (begin != end) {
        const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', static_cast<std::size_t>(end - begin)));
        const char* lineEnd = lf != nullptr ? lf : end;
        write(out, WithoutLineEnd(begin, lineEnd), separator);
        ++lines;
        begin = lf != nullptr ? lf + 1 : end;
    }
    return lines;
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
                const std::ptrdiff_t n = ReadSome(inputFd_, input.data() + before, input.size() - before);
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
                                                  chunk->input.data() + chunk->input.size(),
                                                  LineWriterFor(options_.format), options_.separator);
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


}  // namespace

BatchOutcome RunParallelBatch(int inputFd, int outputFd, const BatchOptions& options,
                              std::optional<ProgressMeter>& progress) {
    return std::make_shared<ParallelBatch>(inputFd, outputFd, options)->Run(progress);
}

}  // namespace roots::cli
