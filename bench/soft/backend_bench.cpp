// The two backends of the extended-arithmetic unit side by side in one run:
// the whole calculation (text in, text out) and each operation alone. The
// software backend's whole calculation should cost at most 4x the hardware's.
//
//   build/release/bench/soft/backend_bench --benchmark_filter=WholeCalculation
#include "whole_calculation.h"

#include "extended/soft/float80.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#if ROOTS_BENCH_HAVE_X87
#include "extended/extended_x87.h"
#endif

// The two copies of the core (see CMakeLists.txt).
namespace roots_soft_copy::bench {
// The same function is declared in two namespaces, one per copy of the core, so both can be linked
// into one program without their names clashing. The declarations are written by hand here and
// must match the definitions.
std::size_t RunTypicalCalculations();
}
#if ROOTS_BENCH_HAVE_X87
namespace roots_x87_copy::bench {
std::size_t RunTypicalCalculations();
}
#endif

namespace {

void WholeCalculationSoftware(benchmark::State& state) {
    // One iteration is one full run of the function, and the hardware benchmark calls its
    // counterpart in the same way, so the ratio of the two times is the ratio of the backends.
    for (auto _ : state) benchmark::DoNotOptimize(roots_soft_copy::bench::RunTypicalCalculations());
}
BENCHMARK(WholeCalculationSoftware);

#if ROOTS_BENCH_HAVE_X87
void WholeCalculationHardware(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(roots_x87_copy::bench::RunTypicalCalculations());
}
BENCHMARK(WholeCalculationHardware);
#endif

// ---- Single operations on a few ordinary operands ----

using roots::soft::Float80;

// Each pair is the sign and exponent word, then the significand with its leading 1 stored. For 11,
// 0x4002 less the bias 0x3FFF is 3 and the significand is 1.375, so 1.375 * 8 = 11. The top bit of
// 0xC00C is the minus sign of -10000.
const std::vector<Float80> kOperands = {
    {0x4002, 0xB000000000000000ULL},  // 11
    {0x3FFD, 0x9E83E425AEE63000ULL},  // about 0.31
    {0x4012, 0xF1206F1A9FBE76C9ULL},  // about 987654.3
    {0xC00C, 0x9C40000000000000ULL},  // -10000
};

// Each operand is paired with the next and the last with the first, so an iteration performs four
// operations: 11 with 0.31, and so on to -10000 with 11. The type of op is a template parameter,
// so the compiler can inline the lambda and the loop need not pay for an indirect call.
template <typename Operation>
void RunSoftware(benchmark::State& state, Operation op) {
    // One unit state is passed to every operation of the run, so what an operation leaves in it is
    // there for the next.
    roots::soft::UnitState unit;
    for (auto _ : state) {
        for (std::size_t i = 0; i < kOperands.size(); ++i) {
            benchmark::DoNotOptimize(op(kOperands[i], kOperands[(i + 1) % kOperands.size()], unit));
        }
    }
}

void SoftwareAdd(benchmark::State& state) {
    RunSoftware(state, [](Float80 a, Float80 b, roots::soft::UnitState& u) { return roots::soft::Add(a, b, u); });
}
void SoftwareMul(benchmark::State& state) {
    RunSoftware(state, [](Float80 a, Float80 b, roots::soft::UnitState& u) { return roots::soft::Mul(a, b, u); });
}
void SoftwareDiv(benchmark::State& state) {
    RunSoftware(state, [](Float80 a, Float80 b, roots::soft::UnitState& u) { return roots::soft::Div(a, b, u); });
}
void SoftwareSqrt(benchmark::State& state) {
    // Abs is needed because one operand is negative and its square root would be the invalid case,
    // not ordinary work. The second operand is ignored, and the time includes Abs.
    RunSoftware(state, [](Float80 a, Float80, roots::soft::UnitState& u) { return roots::soft::Sqrt(roots::soft::Abs(a), u); });
}
BENCHMARK(SoftwareAdd);
BENCHMARK(SoftwareMul);
BENCHMARK(SoftwareDiv);
BENCHMARK(SoftwareSqrt);

#if ROOTS_BENCH_HAVE_X87
template <typename Operation>
void RunHardware(benchmark::State& state, Operation op) {
    std::vector<roots::Extended> operands;
    // The operands are built from the same bits as the software ones, before the loop, so both
    // sides work on equal values and the conversion is not timed.
    for (const Float80& x : kOperands) operands.push_back(roots::Extended::FromBits(x.signAndExponent, x.significand));
    for (auto _ : state) {
        for (std::size_t i = 0; i < operands.size(); ++i) {
            benchmark::DoNotOptimize(op(operands[i], operands[(i + 1) % operands.size()]));
        }
    }
}

void HardwareAdd(benchmark::State& state) {
    RunHardware(state, [](roots::Extended a, roots::Extended b) { return roots::Add(a, b); });
}
void HardwareMul(benchmark::State& state) {
    RunHardware(state, [](roots::Extended a, roots::Extended b) { return roots::Mul(a, b); });
}
void HardwareDiv(benchmark::State& state) {
    RunHardware(state, [](roots::Extended a, roots::Extended b) { return roots::Div(a, b); });
}
void HardwareSqrt(benchmark::State& state) {
    // Takes Abs as the software version does, so the two square root figures cover the same steps.
    RunHardware(state, [](roots::Extended a, roots::Extended) { return roots::Sqrt(roots::Abs(a)); });
}
BENCHMARK(HardwareAdd);
BENCHMARK(HardwareMul);
BENCHMARK(HardwareDiv);
BENCHMARK(HardwareSqrt);
#endif

}  // namespace

BENCHMARK_MAIN();
