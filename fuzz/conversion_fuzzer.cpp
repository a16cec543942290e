// The coefficient conversion on any bytes: the first byte is the decimal
// separator, the rest the text. The conversion must give a finite extended
// value or reject the text, and raise nothing; its
// result must not depend on the caller's control word, which it restores,
// and it must return with the status clear even when the caller left
// conditions pending; the value or the rejection must be the MPFR oracle's.
#include "fuzz_support.h"

#include "numtext/coefficient_text.h"
#include "solver/arithmetic_mode.h"

#include <cstdint>
#include <optional>
#include <string>

namespace {

using namespace roots;

// Callers' control words, all conditions masked (so none can trap): the
// arithmetic mode, the processor's default, 53-bit precision, rounding
// towards zero, 24-bit precision rounding down.
constexpr std::uint16_t kCallerControlWords[] = {kArithmeticModeControlWord, 0x037F, 0x027F, 0x0F7F, 0x047F};

struct Outcome {
    bool accepted = false;
    oracle::Ext80 value;
};

Outcome Convert(std::string_view input, std::string_view text, char separator, std::uint16_t callersWord) {
    SetControlWord(callersWord);
    // Leave an inexact result and an underflow pending, as a caller may.
    (void)StoreToDouble(Extended::FromBits(0x0001, 0x8000000000000001ULL));
    Outcome outcome;
    try {
        if (const std::optional<Extended> v = CoefficientTextToNumber(text, separator))
            outcome = {true, fuzz::BitsOf(*v)};
    } catch (...) {
        fuzz::Fail(input, "the conversion raised an exception");
    }
    if (ControlWord() != callersWord) fuzz::Fail(input, "the caller's control word is not restored");
    if (Status() != 0) fuzz::Fail(input, "the conversion returned with conditions in the status");
    if (outcome.accepted && (outcome.value.signAndExponent & 0x7FFF) == 0x7FFF)
        fuzz::Fail(input, "accepted as a value outside the extended range: " + oracle::ToString(outcome.value));
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto [input, separator, text] = fuzz::SplitSeparator(data, size);

    const Outcome first = Convert(input, text, separator, kCallerControlWords[0]);
    for (const std::uint16_t word : kCallerControlWords) {
        const Outcome again = Convert(input, text, separator, word);
        if (again.accepted != first.accepted || again.value != first.value)
            fuzz::Fail(input, "the result depends on the caller's control word");
    }
    FloatingPointSetup();

    const oracle::Conversion expected = oracle::ConvertText(text, separator);
    if (expected.accepted != first.accepted)
        fuzz::Fail(input, std::string(first.accepted ? "accepted" : "rejected") + ", the oracle " +
                              (expected.accepted ? "accepts " + oracle::ToString(expected.value) : "rejects"));
    if (first.accepted && first.value != expected.value)
        fuzz::Fail(input, oracle::ToString(first.value) + ", the oracle " + oracle::ToString(expected.value));
    return 0;
}
