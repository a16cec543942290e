// The batch mode: one calculation per input line, one output line per input
// line, in input order: a JSON object (batch_result.h) or tab-separated
// fields (tsv_result.h).
#pragma once

#include "cli/batch_io.h"
#include "cli/output_buffer.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace roots::cli {

enum class BatchFormat { kJson, kTsv };

// Writes the output line of one input line (without its line end) to out.
using BatchLineWriter = void (*)(OutputBuffer& out, std::string_view line, char separator);
BatchLineWriter LineWriterFor(BatchFormat format);

struct BatchOptions {
    char separator = '.';
    BatchFormat format = BatchFormat::kJson;
    // 1: the calling thread does everything. More: a reader, that many
    // calculating threads and the calling thread writing, in input order.
    unsigned jobs = 1;
    // Where progress goes, or -1 for none; inputBytes is the total size.
    int progressFd = -1;
    std::optional<std::uint64_t> inputBytes;
    // Each line's result written as soon as it is calculated, not in blocks.
    bool lineBuffered = false;
    // Where a note goes (fewer threads than asked for), or -1 for none.
    int messageFd = -1;
};

// Runs the batch from inputFd to end of input, writing to outputFd. Input is
// read and output written in large blocks; a line may be of any length.
// Memory is bounded by bytes: about 56 MiB for any number of jobs while lines
// are shorter than about 300 KiB; longer lines take turns within a budget of
// their own, and one longer than that budget is calculated alone, in about 9
// times its length. The output is the same, byte for byte, for every number
// of jobs.
//
// When memory runs out, the results of every line before the one it ran out
// at are written, and the outcome says which line. A stop signal (see
// StopOnSignals, which this installs) ends the batch after whole lines.
BatchOutcome RunBatch(int inputFd, int outputFd, const BatchOptions& options);
inline BatchOutcome RunBatch(int inputFd, int outputFd, char separator) {
    BatchOptions options;
    options.separator = separator;
    return RunBatch(inputFd, outputFd, options);
}

// The number of processors this process may run on (its affinity mask).
unsigned AvailableProcessors();

}  // namespace roots::cli
