// The core against the C library and the standard library, side by side in
// one run. Each benchmark handles a fixed set of typical inputs per iteration,
// so the figures of one group compare directly.
#include "numtext/coefficient_text.h"
#include "numtext/display_text.h"
#include "solver/arithmetic_mode.h"
#include "solver/roots.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace roots;

// One iteration converts all seven texts, so a reported time is for the set and not for one text.
// They run from a single digit to 30 digits, more than a double can hold, and include a negative
// fraction and a large exponent.
const std::vector<std::string> kCoefficientTexts = {
    "1", "10", "3", "-0.00025", "1.5", "1e300", "123456789012345678901234567890",
};

// The first three are the discriminant and roots of 1, 10, 3, the equation the calculation
// benchmarks solve. The last two are the largest double and the smallest positive one, the ends of
// the exponent range.
const std::vector<double> kDisplayValues = {
    88, -0.3096, -9.69041575982343, 6.25e-8, DBL_MAX, std::numeric_limits<double>::denorm_min(),
};

void ConvertOurs(benchmark::State& state) {
    // Done before the loop, so the setup is not part of the measured time.
    FloatingPointSetup();
    for (auto _ : state) {
        for (const std::string& text : kCoefficientTexts) benchmark::DoNotOptimize(CoefficientTextToNumber(text, '.'));
    }
}
BENCHMARK(ConvertOurs);

void ConvertStrtold(benchmark::State& state) {
    for (auto _ : state) {
        // The null end pointer means nothing checks whether the whole text was used; this times
        // the bare conversion.
        for (const std::string& text : kCoefficientTexts) benchmark::DoNotOptimize(std::strtold(text.c_str(), nullptr));
    }
}
BENCHMARK(ConvertStrtold);

// Rounds straight to double, so it does less than strtold where long double is wider.
void ConvertStrtod(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& text : kCoefficientTexts) benchmark::DoNotOptimize(std::strtod(text.c_str(), nullptr));
    }
}
BENCHMARK(ConvertStrtod);

// Into a buffer, as the calculation and the standard library's to_chars do.
void DisplayOurs(benchmark::State& state) {
    // The loop below needs both barriers: DoNotOptimize keeps the returned value alive, and
    // ClobberMemory makes the compiler treat the characters in the buffer as read. Without the
    // second, the writes could be dropped as unused.
    FloatingPointSetup();
    char buffer[kMaxDisplayTextLength];
    for (auto _ : state) {
        for (const double d : kDisplayValues) {
            benchmark::DoNotOptimize(LayOutDisplayText(DecomposeForDisplay(d), '.', buffer));
            benchmark::ClobberMemory();
        }
    }
}
BENCHMARK(DisplayOurs);

// The string-returning interface: an allocation for texts of 16 or more characters.
void DisplayOursString(benchmark::State& state) {
    FloatingPointSetup();
    for (auto _ : state) {
        for (const double d : kDisplayValues) benchmark::DoNotOptimize(NumberToDisplayText(d, '.'));
    }
}
BENCHMARK(DisplayOursString);

// 15 significant digits need at most 22 characters and the terminating zero, for instance
// 1.79769313486232e+308, so 32 bytes are enough.
void DisplaySnprintf(benchmark::State& state) {
    char buffer[32];
    for (auto _ : state) {
        for (const double d : kDisplayValues) {
            benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%.15g", d));
            benchmark::ClobberMemory();
        }
    }
}
BENCHMARK(DisplaySnprintf);

void DisplayToChars(benchmark::State& state) {
    char buffer[32];
    for (auto _ : state) {
        for (const double d : kDisplayValues) {
            // General format with precision 15 gives the text of "%.15g" in the C locale, but
            // without a format string to parse, a locale to consult or a terminating zero.
            benchmark::DoNotOptimize(std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::general, 15));
            benchmark::ClobberMemory();
        }
    }
}
BENCHMARK(DisplayToChars);

void CalculationOurs(benchmark::State& state) {
    FloatingPointSetup();
    // One object serves all iterations, so each call writes over the values of the one before.
    RootValues values;
    for (auto _ : state) benchmark::DoNotOptimize(SolveQuadratic(values, "1", "10", "3", '.'));
}
BENCHMARK(CalculationOurs);

// The same calculation from the C library's pieces: correctly rounded
// reading, long double arithmetic and printf formatting.
void CalculationStrtoldPipeline(benchmark::State& state) {
    for (auto _ : state) {
        const double a = static_cast<double>(std::strtold("1", nullptr));
        const double b = static_cast<double>(std::strtold("10", nullptr));
        const double c = static_cast<double>(std::strtold("3", nullptr));
        // Widened so that the products and the difference below are formed in long double and
        // rounded to double once, at d. For these inputs d is 88.
        const long double la = a;
        const long double lb = b;
        const double d = static_cast<double>(lb * lb - 4 * la * c);
        std::string text;
        if (d < 0) {
            text = kNoRootsMessage;
        } else {
            // The cast selects the long double overload of sqrt; with a plain double the root
            // would already be rounded to double.
            const long double r = std::sqrt(static_cast<long double>(d));
            double x1 = static_cast<double>((r - lb) / (2 * la));
            // Rounds the first root to four decimals through an integer: about -0.30958 times
            // 10000 rounds to -3096, giving -0.3096. The second root is left unrounded.
            x1 = static_cast<double>(std::llrint(x1 * 10000.0L) / 10000.0L);
            const double x2 = static_cast<double>((-lb - r) / (2 * la));
            char buffer[3][32];
            std::snprintf(buffer[0], sizeof buffer[0], "%.15Lg", static_cast<long double>(d));
            std::snprintf(buffer[1], sizeof buffer[1], "%.15Lg", static_cast<long double>(x1));
            std::snprintf(buffer[2], sizeof buffer[2], "%.15Lg", static_cast<long double>(x2));
            // One allocation up front, so the appends do not grow the string step by step while it
            // stays within 96 bytes. The string is made anew in each iteration, so its allocation
            // and release are part of the time.
            text.reserve(96);
            text += kDiscriminantLabel;
            text += buffer[0];
            text += kLineSeparator;
            text += kFirstRootLabel;
            text += buffer[1];
            text += kLineSeparator;
            text += kSecondRootLabel;
            text += buffer[2];
        }
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(CalculationStrtoldPipeline);

}  // namespace

BENCHMARK_MAIN();
