// The number display on any bit pattern: the first byte is the decimal
// separator, the next eight a double (short inputs are padded with zero
// bytes). The text follows the general layout's grammar within 22
// characters, the separator is the only thing that changes with it, the text
// reads back through the coefficient conversion to within one unit of its
// 15th digit, it is the MPFR oracle's text, and the control word is left
// alone.
#include "fuzz_support.h"

#include "numtext/coefficient_text.h"
#include "numtext/display_text.h"
#include "solver/arithmetic_mode.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace {

using namespace roots;

void CheckText(std::string_view input, const std::string& text, const std::string& withSeparator, char separator,
               std::size_t maxLength, const char* what) {
    const std::string label = std::string(what) + " shown as " + oracle::Quoted(text);
    if (ControlWord() != kArithmeticModeControlWord) fuzz::Fail(input, label + ": the control word changed");
    if (text.size() > maxLength) fuzz::Fail(input, label + ": longer than " + std::to_string(maxLength));
    std::string substituted = text;
    std::replace(substituted.begin(), substituted.end(), '.', separator);
    if (withSeparator != substituted)
        fuzz::Fail(input, label + ": with the separator it reads " + oracle::Quoted(withSeparator));
    const fuzz::DisplayReading reading = fuzz::ReadDisplayText(text);
    if (!reading.valid) fuzz::Fail(input, label + ": not the general layout: " + reading.why);
}

// The text of a finite non-zero value read back with our own conversion.
void CheckReadBack(std::string_view input, const std::string& text, oracle::Ext80 shown) {
    const fuzz::DisplayReading reading = fuzz::ReadDisplayText(text);
    const std::string label = "the double " + oracle::ToString(shown) + " shown as " + oracle::Quoted(text);
    if (reading.kind != fuzz::DisplayReading::kNumber) fuzz::Fail(input, label + ": a non-zero value not shown as a number");
    if (reading.negative != ((shown.signAndExponent & 0x8000) != 0)) fuzz::Fail(input, label + ": the sign");
    const std::optional<Extended> value = CoefficientTextToNumber(text, '.');
    if (!value) fuzz::Fail(input, label + ": does not read back");
    const oracle::Ext80 read = fuzz::BitsOf(*value);
    if (!fuzz::WithinOneUnitOfTheFifteenthDigit(read, shown, reading.leadingExponent))
        fuzz::Fail(input, label + ": reads back as " + oracle::ToString(read) + ", more than one unit of the 15th digit away");
    FloatingPointSetup();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::SetUpOnce();
    if (size == 0) return 0;
    const auto [input, separator, rest] = fuzz::SplitSeparator(data, size);
    unsigned char bytes[8] = {};
    std::memcpy(bytes, rest.data(), std::min(rest.size(), sizeof bytes));

    // The double.
    std::uint64_t doubleBits;
    std::memcpy(&doubleBits, bytes, 8);
    const double d = std::bit_cast<double>(doubleBits);
    const std::string text = NumberToDisplayText(d, '.');
    CheckText(input, text, NumberToDisplayText(d, separator), separator, 22, "the double");
    ClearStatus();  // widening a signalling NaN raises a masked invalid operation
    const std::string expected = oracle::DisplayDouble(doubleBits, '.');
    if (text != expected) fuzz::Fail(input, "the double shown as " + oracle::Quoted(text) + ", the oracle " + oracle::Quoted(expected));
    const bool finite = ((doubleBits >> 52) & 0x7FF) != 0x7FF;
    if (finite && (doubleBits << 1) != 0) CheckReadBack(input, text, fuzz::BitsOf(FromDouble(d)));
    if (!finite || (doubleBits << 1) == 0) {
        const fuzz::DisplayReading reading = fuzz::ReadDisplayText(text);
        const auto kind = !finite ? ((doubleBits << 12) == 0 ? fuzz::DisplayReading::kInfinity : fuzz::DisplayReading::kNaN)
                                  : fuzz::DisplayReading::kZero;
        if (reading.kind != kind || (kind == fuzz::DisplayReading::kInfinity && reading.negative != (d < 0)))
            fuzz::Fail(input, "the double " + std::to_string(d) + " shown as " + oracle::Quoted(text));
    }

    return 0;
}
