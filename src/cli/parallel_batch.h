// The batch on several threads: a reader, calculating threads and the
// calling thread writing the results in input order.
#pragma once

#include "cli/batch.h"
#include "cli/progress.h"

#include <optional>

namespace roots::cli {

// RunBatch for options.jobs of 2 and more. Starts as many calculating
// threads as it can, up to options.jobs (a note on options.messageFd when
// fewer); empty when it could start none, or no reader: nothing is read then.
std::optional<BatchOutcome> RunParallelBatch(int inputFd, int outputFd, const BatchOptions& options,
                                             std::optional<ProgressMeter>& progress);

}  // namespace roots::cli
