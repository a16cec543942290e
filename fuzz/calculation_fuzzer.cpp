// The whole calculation on any three texts: the first byte is the decimal
// separator, the rest holds the texts of a, b and c separated by line feeds
// (missing ones are empty). The calculation must return a result text or
// one of the four error kinds with its message, and raise nothing;
// afterwards the control word must be the arithmetic mode's with no
// reported condition pending (none at all after an error). Result, error
// kind, message and the module-level values left behind must be the MPFR
// oracle's, bit for bit.
#include "fuzz_support.h"

#include "solver/arithmetic_mode.h"
#include "solver/roots.h"
#include "support/oracle_outcome.h"

#include <bit>
#include <cstdint>
#include <string>

namespace {

using namespace roots;
using Expected = oracle::Outcome;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::SetUpOnce();
    if (size == 0) return 0;
    const auto [input, separator, rest] = fuzz::SplitSeparator(data, size);
    std::string_view remaining = rest;
    std::string_view texts[3];
    for (int i = 0; i < 3; ++i) {
        const std::size_t end = i < 2 ? remaining.find('\n') : std::string_view::npos;
        texts[i] = remaining.substr(0, end);
        remaining = end == std::string_view::npos ? std::string_view() : remaining.substr(end + 1);
    }

    constexpr std::uint64_t kUntouched = 0x7FF8DEAD0000BEEFULL;
    const double untouched = std::bit_cast<double>(kUntouched);
    RootValues values{untouched, untouched, untouched, untouched, untouched};
    Outcome result;
    try {
        result = SolveQuadratic(values, texts[0], texts[1], texts[2], separator);
    } catch (...) {
        fuzz::Fail(input, "the calculation raised an exception");
    }
    const Expected outcome = oracle::OutcomeOf(result);
    const std::string& text = result.text;
    const bool error = result.status == Outcome::Status::Error;
    if (ControlWord() != kArithmeticModeControlWord) fuzz::Fail(input, "the control word is not the arithmetic mode's");
    if ((Status() & kReportedConditions) != 0 || (error && Status() != 0))
        fuzz::Fail(input, "conditions left in the status after " + std::string(oracle::OutcomeName(outcome)));

    const oracle::Calculation expected = oracle::Solve(texts[0], texts[1], texts[2], separator);
    if (outcome != expected.outcome)
        fuzz::Fail(input, std::string(oracle::OutcomeName(outcome)) + ", the oracle " + oracle::OutcomeName(expected.outcome));
    const std::string expectedText = error ? oracle::OutcomeMessage(outcome, texts[expected.badText]) : expected.text;
    if (text != expectedText) fuzz::Fail(input, oracle::Quoted(text) + ", the oracle " + oracle::Quoted(expectedText));
    if (result.dStored != expected.dStored ||
        (expected.dStored && std::bit_cast<std::uint64_t>(result.d) != expected.d))
        fuzz::Fail(input, "the discriminant reported differs from the oracle's after " + std::string(oracle::OutcomeName(outcome)));
    const double* got[] = {&values.a, &values.b, &values.c, &values.x1, &values.x2};
    for (unsigned i = 0; i < oracle::Calculation::kValueCount; ++i) {
        const bool written = (expected.written >> i) & 1;
        if (written != (result.written > i))
            fuzz::Fail(input, std::to_string(result.written) + " values reported stored; the oracle wrote value " +
                                  std::to_string(i) + (written ? "" : " not"));
        const std::uint64_t want = written ? expected.values[i] : kUntouched;
        if (std::bit_cast<std::uint64_t>(*got[i]) != want)
            fuzz::Fail(input, "module-level value " + std::to_string(i) + " differs from the oracle's after " +
                                  oracle::OutcomeName(outcome));
    }
    return 0;
}
