#include "whole_calculation.h"

#include "solver/arithmetic_mode.h"
#include "solver/roots.h"

#include <array>
#include <string_view>

namespace roots::bench {
namespace {

struct Coefficients {
    std::string_view a, b, c;
};

// The initial texts, negative roots, a double root, a four-decimal tie, no
// roots, long digit strings and exponents.
constexpr std::array<Coefficients, 8> kTypicalInputs{{
    {"1", "10", "3"},
    {"-1", "-10", "-3"},
    {"1", "2", "1"},
    {"1", "-0.00025", "0"},
    {"1", "1", "1"},
    {"2.5", "-7.25", "1.125"},
    {"0.000123", "123456.789", "-0.001"},
    {"3.14159265358979", "2.71828182845905e10", "-1e-7"},
}};

}  // namespace

std::size_t RunTypicalCalculations() {
    FloatingPointSetup();
    RootValues values;
    std::size_t length = 0;
    for (const Coefficients& input : kTypicalInputs) length += SolveQuadratic(values, input.a, input.b, input.c, '.').text.size();
    return length;
}

}  // namespace roots::bench
