// The whole calculation over a fixed set of typical inputs, compiled once per
// backend of the extended-arithmetic unit (see CMakeLists.txt: each copy of
// the core gets its own namespace in place of roots).
#pragma once

#include <cstddef>

namespace roots::bench {

// Runs SolveQuadratic on every typical input; returns the total length of
// the result texts, so that nothing can be optimised away.
std::size_t RunTypicalCalculations();

}  // namespace roots::bench
