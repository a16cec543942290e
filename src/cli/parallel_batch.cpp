#include "cli/parallel_batch.h"

#include "cli/batch_io.h"
#include "cli/batch_result.h"
#include "cli/output_buffer.h"
#include "solver/arithmetic_mode.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace roots::cli {
namespace {

// The bytes one work item may take: its input and the most its results can
// take. Lines of about 30 bytes make about 3000 lines an item, few enough
// hand-overs between threads; a line longer than the budget is an item of
// its own.
constexpr std::size_t kChunkBudget = std::size_t{2} << 20;

// What the chunks of lines longer than kChunkBudget may take together; a
// line that needs more is calculated while no other such line is in memory.
constexpr std::size_t kLongLinesBudget = std::size_t{8} << 20;

// How much is read at a time: a fraction of a chunk, so that most reads are
// taken whole.
constexpr std::size_t kReadSize = 16 * 1024;

// The most input a chunk within the budget holds, with what one more read
// adds before the reader sees that the budget is reached.
constexpr std::size_t kMaxChunkInput = kChunkBudget / (1 + kMaxJsonBytesPerByte) + kReadSize;

// Chunks in circulation: two per job, one being read and one being written,
// so that no job waits; at most 24, which with the long lines' budget keeps
// the batch's memory within about 56 MiB for any number of jobs, and a line
// longer than that budget adds what it needs.
std::size_t ChunkCount(unsigned jobs) { return std::min<std::size_t>(2 * std::size_t{jobs} + 2, 24); }

// How the input or a calculation failed, told to the writer.
struct Failure {
    enum class Kind { kNone, kMemory, kRead };
    Kind kind = Kind::kNone;
    int error = 0;          // kRead: errno
    std::uint64_t line = 0;  // kMemory: the input line it happened at, from 1
};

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

    // Empty when no thread could be started: nothing was read then, and the
    // caller runs the batch itself.
    std::optional<BatchOutcome> Run(std::optional<ProgressMeter>& progress) {
        std::vector<std::thread> workers;
        std::thread reader;
        {
            // The threads leave the stop signals to this one, which writes.
            const StopSignalsBlocked blocked;
            try {
                // The reader owns the batch too: after a failure it may be
                // waiting in read() for input that never comes, and is then
                // left behind. It starts reading once the workers are there.
                reader = std::thread([self = shared_from_this()] { self->Read(); });
                readerThread_ = reader.native_handle();
                workers.reserve(options_.jobs);
                while (workers.size() < options_.jobs)
                    workers.emplace_back([this, index = workers.size()] { Work(index); });
            } catch (const std::exception&) {
                // Out of threads or of memory for them: fewer jobs, and a
                // quarter fewer again, so that the batch has room left.
                if (workers.size() > 1) KeepWorkers(workers, workers.size() - workers.size() / 4);
            }
        }
        if (!reader.joinable() || workers.empty()) {
            Stop(workers);
            if (reader.joinable()) reader.join();
            return std::nullopt;
        }
        {
            const std::lock_guard lock(mutex_);
            started_ = true;
        }
        freeCv_.notify_all();
        if (workers.size() < options_.jobs && options_.messageFd >= 0) {
            WriteExtra(options_.messageFd, "roots-cli: could start only " + std::to_string(workers.size()) + " of " +
                                               std::to_string(options_.jobs) + " calculating threads; going on with " +
                                               std::to_string(workers.size()) + "\n");
        }
        BatchOutcome outcome = Write(progress);
        Stop(workers);
        if (outcome.ok && outcome.stopSignal == 0) {
            reader.join();  // it has seen the end of the input
        } else {
            reader.detach();
        }
        return outcome;
    }

private:
    struct Chunk {
        std::string input;
        OutputBuffer output;
        std::uint64_t sequence = 0;
        std::uint64_t inputEnd = 0;   // input offset after this chunk
        std::uint64_t lines = 0;      // lines in it; after the calculation: lines with results
        std::size_t resultBound = 0;  // the most its results can take
        std::size_t longCost = 0;     // a long line's: its part of the long lines' budget
        bool done = false;
        bool outOfMemory = false;  // the calculation of line `lines` ran out of memory
    };

    void KeepWorkers(std::vector<std::thread>& workers, std::size_t keep) {
        {
            const std::lock_guard lock(mutex_);
            workerLimit_ = keep;
        }
        workCv_.notify_all();
        for (std::size_t i = keep; i < workers.size(); ++i) workers[i].join();
        workers.resize(keep);
    }

    void Stop(std::vector<std::thread>& workers) {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = stopReading_ = true;
        }
        freeCv_.notify_all();
        workCv_.notify_all();
        for (std::thread& t : workers) t.join();
    }

    // Fills chunks with whole lines: everything after the last line taken
    // moves on to the next chunk. A line longer than the budget makes a
    // chunk of its own, which is read only when every other chunk is
    // written, so that at most one such line is in memory.
    void Read() {
        // A stop signal is sent here to end a read that waits for input.
        TakeStopSignals();
        std::string carry;
        std::uint64_t offset = 0;
        std::uint64_t sequence = 0;
        std::uint64_t lines = 0;
        Failure failure;
        bool atEnd = false;
        while (!atEnd) {
            Chunk* chunk = nullptr;
            {
                std::unique_lock lock(mutex_);
                freeCv_.wait(lock, [this] { return stopReading_ || (started_ && !free_.empty()); });
                if (stopReading_) {
                    if (chunkCount_ == UINT64_MAX) chunkCount_ = sequence;
                    doneCv_.notify_one();
                    return;
                }
                chunk = free_.back();
                free_.pop_back();
            }
            std::string& input = chunk->input;
            input.swap(carry);
            carry.clear();
            if (carry.capacity() > 2 * kMaxChunkInput) std::string().swap(carry);  // after a long line
            std::size_t taken = 0;    // the lines in [0, taken) are the chunk's
            std::size_t scanned = 0;  // no line feed in [taken, scanned)
            std::size_t count = 0;
            std::size_t bound = 0;
            // A line longer than the chunk budget is read on while the long
            // lines' budget has room for it, or no other is in memory.
            const auto waitForRoom = [this](std::size_t cost) {
                std::unique_lock lock(mutex_);
                freeCv_.wait(lock, [&] {
                    return stopReading_ || longInFlight_ == 0 || longInFlight_ + cost <= kLongLinesBudget;
                });
                return !stopReading_;
            };
            try {
                bool full = false;
                for (;;) {
                    // The whole lines of a read that all fit are taken at
                    // once, at 7 bytes a byte and 512 a line, which is at
                    // least the sum of their costs; else one by one.
                    if (!options_.lineBuffered && scanned == taken && taken < input.size()) {
                        const std::size_t found = std::string_view(input).substr(taken).rfind('\n');
                        if (found != std::string_view::npos) {
                            const std::size_t next = taken + found + 1;
                            const auto whole = static_cast<std::size_t>(
                                std::count(input.data() + taken, input.data() + next, '\n'));
                            const std::size_t cost = (1 + kMaxJsonBytesPerByte) * (next - taken) + MaxBatchResultLength(0) * whole;
                            if (bound + cost <= kChunkBudget) {
                                bound += cost;
                                taken = scanned = next;
                                count += whole;
                                full = bound >= kChunkBudget;
                            }
                        }
                    }
                    // The whole lines read so far, while they fit.
                    while (!full) {
                        const void* lf = scanned < input.size()
                                             ? std::memchr(input.data() + scanned, '\n', input.size() - scanned)
                                             : nullptr;
                        if (lf == nullptr) {
                            scanned = input.size();
                            break;
                        }
                        const std::size_t next = static_cast<std::size_t>(static_cast<const char*>(lf) - input.data()) + 1;
                        const std::size_t cost = next - taken + MaxBatchResultLength(next - taken);
                        if (count > 0 && bound + cost > kChunkBudget) {
                            full = true;
                            break;
                        }
                        if (cost > kChunkBudget && !waitForRoom(cost)) {
                            atEnd = full = true;
                            break;
                        }
                        bound += cost;
                        taken = scanned = next;
                        ++count;
                        full = options_.lineBuffered || bound >= kChunkBudget;
                    }
                    if (full) break;
                    const std::size_t pending = input.size() - taken;
                    const std::size_t pendingCost = pending + MaxBatchResultLength(pending);
                    // Lines are waiting and the next one would not fit, or
                    // each line is to be answered as soon as it is whole.
                    if (count > 0 && (options_.lineBuffered || bound + pendingCost > kChunkBudget)) break;
                    const std::size_t grownCost = pendingCost + (1 + kMaxJsonBytesPerByte) * kReadSize;
                    if (count == 0 && grownCost > kChunkBudget && !waitForRoom(grownCost)) {
                        atEnd = true;
                        break;
                    }
                    if (StopSignal() != 0) {
                        atEnd = true;
                        break;
                    }
                    const std::size_t before = input.size();
                    input.resize(before + kReadSize);
                    const std::ptrdiff_t n = ReadSome(inputFd_, input.data() + before, kReadSize);
                    input.resize(before + static_cast<std::size_t>(std::max<std::ptrdiff_t>(n, 0)));
                    if (n == 0) {
                        // A last line without a line feed counts when it is not empty.
                        if (input.size() > taken) {
                            bound += input.size() - taken + MaxBatchResultLength(input.size() - taken);
                            taken = input.size();
                            ++count;
                        }
                        atEnd = true;
                        break;
                    }
                    if (n < 0) {
                        // Interrupted by a stop; else a read error. What was
                        // read whole still gets its results.
                        if (errno != EINTR) failure = {Failure::Kind::kRead, errno, 0};
                        atEnd = true;
                        break;
                    }
                }
                if (!atEnd && taken < input.size()) carry.assign(input, taken);
            } catch (const std::bad_alloc&) {
                // The line after the chunk's whole lines did not fit.
                failure = {Failure::Kind::kMemory, 0, lines + count + 1};
                atEnd = true;
            }
            input.resize(taken);
            offset += input.size();
            chunk->inputEnd = offset;
            chunk->sequence = sequence;
            chunk->lines = count;
            chunk->resultBound = bound - input.size();
            chunk->longCost = bound > kChunkBudget ? bound : 0;
            chunk->done = false;
            chunk->outOfMemory = false;
            lines += count;
            {
                const std::lock_guard lock(mutex_);
                longInFlight_ += chunk->longCost;
                Slot(sequence) = chunk;
                work_.push_back(chunk);
                ++sequence;
                if (atEnd) {
                    readFailure_ = failure;
                    chunkCount_ = sequence;
                }
            }
            workCv_.notify_one();
            doneCv_.notify_one();
        }
    }

    void Work(std::size_t index) {
        // The arithmetic mode belongs to a thread: each sets it up for itself.
        FloatingPointSetup();
        for (;;) {
            Chunk* chunk = nullptr;
            {
                std::unique_lock lock(mutex_);
                workCv_.wait(lock, [&] { return stopping_ || index >= workerLimit_ || !work_.empty(); });
                if (stopping_ || index >= workerLimit_) return;
                chunk = work_.front();
                work_.pop_front();
            }
            Calculate(*chunk);
            {
                const std::lock_guard lock(mutex_);
                chunk->done = true;
            }
            doneCv_.notify_one();
        }
    }

    // The results of the chunk's lines; a last line without a line feed
    // counts when it is not empty. Out of memory, the results of the lines
    // before the failing one stay.
    void Calculate(Chunk& chunk) {
        OutputBuffer& out = chunk.output;
        out.Clear();
        const char* begin = chunk.input.data();
        const char* const end = begin + chunk.input.size();
        const BatchLineWriter write = LineWriterFor(options_.format);
        std::uint64_t done = 0;
        std::size_t whole = 0;
        try {
            // Room for the most the results can take, at once: no growing
            // and copying, and what the results do not reach stays untouched.
            out.Room(chunk.resultBound);
            while (begin != end) {
                const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', static_cast<std::size_t>(end - begin)));
                const char* lineEnd = lf != nullptr ? lf : end;
                write(out, WithoutLineEnd(begin, lineEnd), options_.separator);
                whole = out.Size();
                ++done;
                begin = lf != nullptr ? lf + 1 : end;
            }
        } catch (const std::bad_alloc&) {
            out.Truncate(whole);
            chunk.outOfMemory = true;
        }
        chunk.lines = done;
    }

    BatchOutcome Write(std::optional<ProgressMeter>& progress) {
        std::uint64_t lines = 0;
        int stopSignal = 0;
        for (std::uint64_t next = 0;; ++next) {
            Chunk* chunk = nullptr;
            {
                std::unique_lock lock(mutex_);
                const auto ready = [&] {
                    if (next == chunkCount_) return true;
                    Chunk* c = Slot(next);
                    return c != nullptr && c->sequence == next && c->done;
                };
                // A stop signal may come while this thread waits here: it
                // looks ten times a second, and then has the reader hand out
                // the lines it has read whole, interrupting a read that
                // waits for input (again, in case the reader was not yet in
                // it).
                while (!ready()) {
                    if (stopSignal == 0 && (stopSignal = StopSignal()) != 0) {
                        stopReading_ = true;
                        freeCv_.notify_all();
                    }
                    if (stopSignal != 0) InterruptForStop(readerThread_, stopSignal);
                    doneCv_.wait_for(lock, std::chrono::milliseconds(100));
                }
                if (next == chunkCount_) return ReadFailure();
                chunk = Slot(next);
                Slot(next) = nullptr;
            }
            if (!WriteAll(outputFd_, chunk->output.View())) return WriteError();
            lines += chunk->lines;
            if (chunk->outOfMemory) return OutOfMemory(lines + 1);
            if (progress) progress->Update(chunk->inputEnd, lines);
            // After a long line its chunk shrinks back.
            if (chunk->input.capacity() > 2 * kMaxChunkInput) std::string().swap(chunk->input);
            if (chunk->output.Capacity() > 2 * kChunkBudget) chunk->output.Release();
            if (StopSignal() != 0) {
                const std::lock_guard lock(mutex_);
                stopReading_ = true;
                freeCv_.notify_all();
            }
            {
                const std::lock_guard lock(mutex_);
                free_.push_back(chunk);
                longInFlight_ -= chunk->longCost;
                chunk->longCost = 0;
            }
            freeCv_.notify_all();
        }
    }

    BatchOutcome ReadFailure() const {
        switch (readFailure_.kind) {
            case Failure::Kind::kNone: return {};
            case Failure::Kind::kMemory: return OutOfMemory(readFailure_.line);
            case Failure::Kind::kRead:
                errno = readFailure_.error;
                return {false, SystemError("reading standard input")};
        }
        return {};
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
    bool stopping_ = false;     // the workers end
    bool stopReading_ = false;  // the reader ends
    bool started_ = false;      // the workers are there: the reader may read
    std::size_t workerLimit_ = SIZE_MAX;  // workers from this index on end
    std::thread::native_handle_type readerThread_{};
    std::size_t longInFlight_ = 0;  // the long lines' chunks read and not yet written
    Failure readFailure_;  // written by the reader before it sets chunkCount_
};

}  // namespace

std::optional<BatchOutcome> RunParallelBatch(int inputFd, int outputFd, const BatchOptions& options,
                                             std::optional<ProgressMeter>& progress) {
    return std::make_shared<ParallelBatch>(inputFd, outputFd, options)->Run(progress);
}

}  // namespace roots::cli
