#include "cli/batch.h"

#include "cli/batch_io.h"
#include "cli/batch_result.h"
#include "cli/output_buffer.h"
#include "cli/parallel_batch.h"
#include "cli/progress.h"
#include "cli/tsv_result.h"

#ifdef __linux__
#include <sched.h>
#endif

#include <new>
#include <optional>
#include <string_view>
#include <thread>

namespace roots::cli {
namespace {

BatchOutcome RunSingleThreaded(int inputFd, int outputFd, const BatchOptions& options,
                               std::optional<ProgressMeter>& progress) {
    LineReader reader(inputFd);
    OutputBuffer out;
    std::uint64_t lines = 0;
    std::size_t whole = 0;  // the output of whole lines
    try {
        out.Room(kBlockSize + kBlockSize / 4);
        // Without line buffering, a block at a time.
        const std::size_t flushAt = options.lineBuffered ? 1 : kBlockSize;
        const BatchLineWriter write = LineWriterFor(options.format);
        std::string_view line;
        while (reader.Next(line)) {
            // A long line's results get their room at once: no growing and
            // copying, and what they do not reach stays untouched.
            if (line.size() > kBlockSize) out.Room(MaxBatchResultLength(line.size()));
            write(out, line, options.separator);
            whole = out.Size();
            ++lines;
            if (whole >= flushAt) {
                if (!WriteAll(outputFd, out.View())) return WriteError();
                out.Clear();
                whole = 0;
                // After a long line the buffer shrinks back.
                if (out.Capacity() > 4 * kBlockSize) out.Release();
                if (progress) progress->Update(reader.Consumed(), lines);
            }
        }
    } catch (const std::bad_alloc&) {
        out.Truncate(whole);
        if (!WriteAll(outputFd, out.View())) return WriteError();
        return OutOfMemory(lines + 1);
    }
    if (reader.Failed()) {
        const BatchOutcome failure{false, SystemError("reading standard input")};
        WriteAll(outputFd, out.View());  // the lines that were read still get their results
        return failure;
    }
    if (!WriteAll(outputFd, out.View())) return WriteError();
    return {};
}

}  // namespace

BatchLineWriter LineWriterFor(BatchFormat format) {
    return format == BatchFormat::kTsv ? WriteTsvResult : WriteBatchResult;
}

BatchOutcome RunBatch(int inputFd, int outputFd, const BatchOptions& options) {
    const StopOnSignals stopOnSignals;
    std::optional<ProgressMeter> progress;
    if (options.progressFd >= 0) progress.emplace(options.progressFd, options.inputBytes);
    std::optional<BatchOutcome> outcome;
    if (options.jobs > 1) {
        outcome = RunParallelBatch(inputFd, outputFd, options, progress);
        if (!outcome && options.messageFd >= 0)
            WriteExtra(options.messageFd, "roots-cli: could not start threads; going on with one\n");
    }
    if (!outcome) outcome = RunSingleThreaded(inputFd, outputFd, options, progress);
    if (progress) progress->Finish();
    // A signal that came after the last line still ends the process by it.
    if (outcome->stopSignal == 0) outcome->stopSignal = StopSignal();
    return *outcome;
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

}  // namespace roots::cli
