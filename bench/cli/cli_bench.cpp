// The batch mode's cost per line next to the cost of one calculation, per
// kind of line. Reading, splitting and JSON writing may add at most as much
// as the calculation itself, and a line that ends in an error may cost at
// most 1.2 times a line with roots.
//
// Lines, with coefficients as people type them (small integers, or one to
// three decimals):
//   Typical       10^6 lines; about a quarter have no real roots
//   InitialTexts  10^6 times "1", "10", "3" (the core benchmark's calculation)
//   Roots         2·10^5 lines with real roots
//   EConvertError, EInvalidOp, EZeroDivide, EOverflow
//                 2·10^5 lines each that end in that error, at the steps
//                 where it arises (a text that is not a number in any box;
//                 0/0 and the 64-bit rounding; x/0; a coefficient, d and the
//                 roots too large)
//
//   Calculation/...     one SolveQuadratic call, in process, cycling the lines
//   BatchInProcess/...  RunBatch over the file, output to /dev/null
//   BatchProcess/...    the roots-cli executable, stdin the file, stdout /dev/null
//                       (ROOTS_CLI in the environment: another roots-cli)
#include "cli/batch.h"
#include "solver/arithmetic_mode.h"
#include "solver/roots.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

constexpr std::size_t kTypicalLineCount = 1'000'000;
constexpr std::size_t kKindLineCount = 200'000;

class LineMaker {
public:
    // value / 10^places, written with '.' and exactly `places` decimals, negative
    // with the given chance.
    void Number(std::string& out, int value, int places, double negativeChance = 0.4) {
        if (std::bernoulli_distribution(negativeChance)(random_)) out += '-';
        int scale = 1;
        for (int k = 0; k < places; ++k) scale *= 10;
        out += std::to_string(value / scale);
        if (places == 0) return;
        const std::string fraction = std::to_string(scale + value % scale);  // "1" then the digits
        out += '.';
        out.append(fraction, 1);
    }
    int Magnitude() { return std::uniform_int_distribution<int>(1, 999)(random_); }
    int Decimals() { return std::uniform_int_distribution<int>(0, 3)(random_) % 4; }
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    // a, b, c as in the typical lines.
    void TypicalLine(std::string& out) {
        Number(out, Magnitude() % 20 + 1, Decimals() % 2);
        out += '\t';
        Number(out, Magnitude(), Decimals());
        out += '\t';
        Number(out, Magnitude() % 100, Decimals());
        out += '\n';
    }

private:
    std::mt19937 random_{20261222};
};

std::string Lines(std::size_t count, const std::function<void(LineMaker&, std::string&)>& line) {
    LineMaker maker;
    std::string lines;
    lines.reserve(count * 24);
    for (std::size_t i = 0; i < count; ++i) line(maker, lines);
    return lines;
}

std::string TypicalLines() {
    return Lines(kTypicalLineCount, [](LineMaker& m, std::string& out) { m.TypicalLine(out); });
}

std::string InitialTextLines() {
    return Lines(kTypicalLineCount, [](LineMaker&, std::string& out) { out += "1\t10\t3\n"; });
}

// Typical lines with real roots: b is at least 2·sqrt(|a·c|) when a and c
// have the same sign, so b·b - 4·a·c is not negative.
std::string RootLines() {
    return Lines(kKindLineCount, [](LineMaker& m, std::string& out) {
        const std::size_t start = out.size();
        for (;;) {
            m.TypicalLine(out);
            const char* p = out.c_str() + start;
            char* end = nullptr;
            const double a = std::strtod(p, &end);
            const double b = std::strtod(end + 1, &end);
            const double c = std::strtod(end + 1, &end);
            if (b * b - 4 * a * c >= 0) return;
            out.resize(start);
        }
    });
}

// A typical line with one box holding a typing mistake: a comma for the
// point, a letter, two points, a stray character.
std::string ConvertErrorLines() {
    return Lines(kKindLineCount, [](LineMaker& m, std::string& out) {
        const std::size_t start = out.size();
        m.TypicalLine(out);
        std::string line = out.substr(start, out.size() - start - 1);
        out.resize(start);
        std::size_t field = 0, at = 0;
        const int which = m.Below(3);
        for (; static_cast<int>(field) < which; ++at)
            if (line[at] == '\t') ++field;
        const std::size_t fieldEnd = line.find('\t', at) == std::string::npos ? line.size() : line.find('\t', at);
        const std::size_t where = at + static_cast<std::size_t>(m.Below(static_cast<int>(fieldEnd - at) + 1));
        static const char* const kMistakes[] = {",", "o", "..", "#"};
        line.insert(where, kMistakes[m.Below(4)]);
        out += line;
        out += '\n';
    });
}

// 0/0 (a = 0 and a positive b whose square is exact), or a scaled first
// root beyond the 64-bit integers.
std::string InvalidOpLines() {
    return Lines(kKindLineCount, [](LineMaker& m, std::string& out) {
        if (m.Below(2) == 0) {
            out += "0\t";
            m.Number(out, m.Magnitude(), 0, 0);
            out += '\t';
            m.Number(out, m.Magnitude() % 100, m.Decimals());
        } else {
            m.Number(out, m.Magnitude() % 20 + 1, 0, 0);
            out += "\t-";
            m.Number(out, m.Magnitude(), 0, 0);
            out += "e18\t0";
        }
        out += '\n';
    });
}

// a = 0 and a negative b.
std::string ZeroDivideLines() {
    return Lines(kKindLineCount, [](LineMaker& m, std::string& out) {
        out += "0\t-";
        m.Number(out, m.Magnitude(), m.Decimals(), 0);
        out += '\t';
        m.Number(out, m.Magnitude() % 100, m.Decimals());
        out += '\n';
    });
}

// A coefficient beyond the double range, a discriminant too large, or a
// first root too large.
std::string OverflowLines() {
    return Lines(kKindLineCount, [](LineMaker& m, std::string& out) {
        switch (m.Below(3)) {
            case 0:
                m.Number(out, m.Magnitude(), 0);
                out += "e309\t";
                m.Number(out, m.Magnitude(), m.Decimals());
                out += '\t';
                m.Number(out, m.Magnitude() % 100, m.Decimals());
                break;
            case 1:
                m.Number(out, m.Magnitude() % 20 + 1, m.Decimals() % 2);
                out += '\t';
                m.Number(out, m.Magnitude() + 1000, 0);
                out += "e160\t";
                m.Number(out, m.Magnitude() % 100, m.Decimals());
                break;
            default:
                out += "1e-300\t-";
                m.Number(out, m.Magnitude() % 9 + 1, 0, 0);
                out += "e10\t1";
                break;
        }
        out += '\n';
    });
}

// What every line of an input must end in, checked once when it is made, so
// that a figure never belongs to another kind of line than its name says.
struct Expected {
    bool any = true;
    roots::Outcome::Status status = roots::Outcome::Status::Roots;
    roots::ErrorKind kind = roots::ErrorKind::EConvertError;
};
constexpr Expected kAnyOutcome{};
constexpr Expected kRootsFound{false, roots::Outcome::Status::Roots};
constexpr Expected ErrorOf(roots::ErrorKind kind) { return {false, roots::Outcome::Status::Error, kind}; }

struct Input {
    std::string lines;
    std::vector<std::string_view> fields;  // three per line
    std::string path;

    Input(std::string text, Expected expected) : lines(std::move(text)) {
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
        roots::FloatingPointSetup();
        for (std::size_t i = 0; !expected.any && i < fields.size(); i += 3) {
            roots::RootValues values;
            const roots::Outcome outcome = roots::SolveQuadratic(values, fields[i], fields[i + 1], fields[i + 2], '.');
            if (outcome.status != expected.status ||
                (outcome.status == roots::Outcome::Status::Error && outcome.kind != expected.kind))
                throw std::runtime_error("a line of another kind: " + std::string(fields[i]) + " " +
                                         std::string(fields[i + 1]) + " " + std::string(fields[i + 2]));
        }
        char name[] = "/tmp/cli_bench_XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0 || !roots::cli::WriteAll(fd, lines) || close(fd) != 0) throw std::runtime_error("temporary file");
        path = name;
    }
    ~Input() { unlink(path.c_str()); }
};

#define ROOTS_LINE_KIND(name, generator, expected)        \
    const Input& name() {                                 \
        static const Input input(generator(), expected);  \
        return input;                                     \
    }
ROOTS_LINE_KIND(Typical, TypicalLines, kAnyOutcome)
ROOTS_LINE_KIND(InitialTexts, InitialTextLines, kRootsFound)
ROOTS_LINE_KIND(Roots, RootLines, kRootsFound)
ROOTS_LINE_KIND(EConvertError, ConvertErrorLines, ErrorOf(roots::ErrorKind::EConvertError))
ROOTS_LINE_KIND(EInvalidOp, InvalidOpLines, ErrorOf(roots::ErrorKind::EInvalidOp))
ROOTS_LINE_KIND(EZeroDivide, ZeroDivideLines, ErrorOf(roots::ErrorKind::EZeroDivide))
ROOTS_LINE_KIND(EOverflow, OverflowLines, ErrorOf(roots::ErrorKind::EOverflow))
#undef ROOTS_LINE_KIND

// Registers function for every kind of line.
#define ROOTS_FOR_EVERY_KIND(function, ...)                                  \
    BENCHMARK_CAPTURE(function, Typical, Typical) __VA_ARGS__;               \
    BENCHMARK_CAPTURE(function, InitialTexts, InitialTexts) __VA_ARGS__;     \
    BENCHMARK_CAPTURE(function, Roots, Roots) __VA_ARGS__;                   \
    BENCHMARK_CAPTURE(function, EConvertError, EConvertError) __VA_ARGS__;   \
    BENCHMARK_CAPTURE(function, EInvalidOp, EInvalidOp) __VA_ARGS__;         \
    BENCHMARK_CAPTURE(function, EZeroDivide, EZeroDivide) __VA_ARGS__;       \
    BENCHMARK_CAPTURE(function, EOverflow, EOverflow) __VA_ARGS__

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
ROOTS_FOR_EVERY_KIND(Calculation);

void PerLineCounter(benchmark::State& state, const Input& input) {
    const auto lines = static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(input.fields.size() / 3);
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
    PerLineCounter(state, input);
}
ROOTS_FOR_EVERY_KIND(BatchInProcess, ->Unit(benchmark::kMillisecond)->UseRealTime());

void BatchProcess(benchmark::State& state, const Input& (*lines)()) {
    const Input& input = lines();
    // ROOTS_CLI in the environment runs another build of roots-cli on the
    // same lines, to compare two versions.
    const char* const other = std::getenv("ROOTS_CLI");
    std::string path = other != nullptr ? other : ROOTS_CLI_PATH;
    char* program = path.data();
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
    PerLineCounter(state, input);
}
ROOTS_FOR_EVERY_KIND(BatchProcess, ->Unit(benchmark::kMillisecond)->UseRealTime());

}  // namespace

BENCHMARK_MAIN();
