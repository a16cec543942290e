// The batch mode's cost per line next to the cost of one calculation.
// Reading, splitting and JSON writing may add at most as much as the
// calculation itself, so per_line of a batch should stay within twice the
// time of the calculation on the same lines: 10^6 generated lines of typical
// coefficients, or 10^6 times the initial texts "1", "10", "3" (the inputs of
// the core benchmark's calculation).
//
//   Calculation/Typical       one SolveQuadratic call, in process, cycling the lines
//   Calculation/InitialTexts  the same for "1", "10", "3"
//   BatchInProcess/...        RunBatch over the file, output to /dev/null
//   BatchProcess/...          the roots-cli executable, stdin the file, stdout /dev/null
#include "cli/batch.h"
#include "solver/arithmetic_mode.h"
#include "solver/roots.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

constexpr std::size_t kLineCount = 1'000'000;

// Coefficients as people type them: small integers, or one to three
// decimals; about a quarter of the equations have no real roots.
std::string GenerateLines() {
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> magnitude(1, 999);
    std::uniform_int_distribution<int> decimals(0, 3);
    std::bernoulli_distribution negative(0.4);
    // value / 10^places, written with '.' and exactly `places` decimals.
    const auto appendNumber = [&](std::string& out, int value, int places) {
        if (negative(random)) out += '-';
        int scale = 1;
        for (int k = 0; k < places; ++k) scale *= 10;
        out += std::to_string(value / scale);
        if (places == 0) return;
        const std::string fraction = std::to_string(scale + value % scale);  // "1" then the digits
        out += '.';
        out.append(fraction, 1);
    };
    std::string lines;
    lines.reserve(kLineCount * 20);
    for (std::size_t i = 0; i < kLineCount; ++i) {
        appendNumber(lines, magnitude(random) % 20 + 1, decimals(random) % 2);
        lines += '\t';
        appendNumber(lines, magnitude(random), decimals(random));
        lines += '\t';
        appendNumber(lines, magnitude(random) % 100, decimals(random));
        lines += '\n';
    }
    return lines;
}

std::string InitialTextLines() {
    std::string lines;
    for (std::size_t i = 0; i < kLineCount; ++i) lines += "1\t10\t3\n";
    return lines;
}

struct Input {
    std::string lines;
    std::vector<std::string_view> fields;  // three per line
    std::string path;

    explicit Input(std::string text) : lines(std::move(text)) {
        std::string_view rest = lines;
        while (!rest.empty()) {
            const std::size_t tab1 = rest.find('\t');
            const std::size_t tab2 = rest.find('\t', tab1 + 1);
            const std::size_t lf = rest.find('\n', tab2 + 1);
            fields.push_back(rest.substr(0, tab1));
            fields.push_back(rest.substr(tab1 + 1, tab2 - tab1 - 1));
            fields.push_back(rest.substr(tab2 + 1, lf - tab2 - 1));
            rest.remove_prefix(lf + 1);
        }
        char name[] = "/tmp/cli_bench_XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0 || !roots::cli::WriteAll(fd, lines) || close(fd) != 0) throw std::runtime_error("temporary file");
        path = name;
    }
    ~Input() { unlink(path.c_str()); }
};

const Input& Typical() {
    static const Input input(GenerateLines());
    return input;
}

const Input& InitialTexts() {
    static const Input input(InitialTextLines());
    return input;
}

void Calculation(benchmark::State& state, const Input& (*lines)()) {
    const Input& input = lines();
    roots::FloatingPointSetup();
    std::size_t i = 0;
    for (auto _ : state) {
        roots::RootValues values;
        benchmark::DoNotOptimize(
            roots::SolveQuadratic(values, input.fields[i], input.fields[i + 1], input.fields[i + 2], '.'));
        i += 3;
        if (i == input.fields.size()) i = 0;
    }
}
BENCHMARK_CAPTURE(Calculation, Typical, Typical);
BENCHMARK_CAPTURE(Calculation, InitialTexts, InitialTexts);

void PerLineCounter(benchmark::State& state) {
    const auto lines = static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kLineCount);
    state.SetItemsProcessed(lines);
    state.counters["per_line"] = benchmark::Counter(static_cast<double>(lines),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BatchInProcess(benchmark::State& state, const Input& (*lines)()) {
    const Input& input = lines();
    roots::FloatingPointSetup();
    const int output = open("/dev/null", O_WRONLY | O_CLOEXEC);
    for (auto _ : state) {
        const int in = open(input.path.c_str(), O_RDONLY | O_CLOEXEC);
        if (!roots::cli::RunBatch(in, output, '.').ok) state.SkipWithError("RunBatch failed");
        close(in);
    }
    close(output);
    PerLineCounter(state);
}
BENCHMARK_CAPTURE(BatchInProcess, Typical, Typical)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BatchInProcess, InitialTexts, InitialTexts)->Unit(benchmark::kMillisecond)->UseRealTime();

void BatchProcess(benchmark::State& state, const Input& (*lines)()) {
    const Input& input = lines();
    char program[] = ROOTS_CLI_PATH;
    char batch[] = "--batch";
    char* argv[] = {program, batch, nullptr};
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.path.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        int status = 0;
        const bool ran = posix_spawn(&pid, program, &actions, nullptr, argv, environ) == 0 &&
                         waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        posix_spawn_file_actions_destroy(&actions);
        if (!ran) state.SkipWithError("roots-cli --batch failed");
    }
    PerLineCounter(state);
}
BENCHMARK_CAPTURE(BatchProcess, Typical, Typical)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BatchProcess, InitialTexts, InitialTexts)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
