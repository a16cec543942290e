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

#include <optional>
#include <string_view>
#include <thread>

namespace roots::cli {
namespace {

BatchOutcome RunSingleThreaded(int inputFd, int outputFd, const BatchOptions& options,
                               std::optional<ProgressMeter>& progress) {
    LineReader reader(inputFd);
    OutputBuffer out;
    out.Room(kBlockSize + kBlockSize / 4);
    std::string_view line;
    std::uint64_t lines = 0;
    const BatchLineWriter write = LineWriterFor(options.format);
    while (reader.Next(line)) {
        write(out, line, options.separator);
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

}  // namespace

BatchLineWriter LineWriterFor(BatchFormat format) {
    return format == BatchFormat::kTsv ? WriteTsvResult : WriteBatchResult;
}

BatchOutcome RunBatch(int inputFd, int outputFd, const BatchOptions& options) {
    std::optional<ProgressMeter> progress;
    if (options.progressFd >= 0) progress.emplace(options.progressFd, options.inputBytes);
    const BatchOutcome outcome = options.jobs <= 1 ? RunSingleThreaded(inputFd, outputFd, options, progress)
                                                   : RunParallelBatch(inputFd, outputFd, options, progress);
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

}  // namespace roots::cli
