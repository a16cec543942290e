// The batch on several threads: a reader, calculating threads and the
// calling thread writing the results in input order.
#pragma once

#include "cli/batch.h"
#include "cli/progress.h"

#include <optional>

namespace roots::cli {

// RunBatch for options.jobs of 2 and more.
BatchOutcome RunParallelBatch(int inputFd, int outputFd, const BatchOptions& options,
                              std::optional<ProgressMeter>& progress);

}  // namespace roots::cli
