// An independent model of the program's arithmetic, built on GNU MPFR: every
// rounding the coefficient conversion, the power-of-ten scaling, the number
// display and the root calculation perform is redone here with MPFR, at a
// 64-bit significand with the extended exponent range (denormals through
// mpfr_subnormalize) and, for each store into a double, at a 53-bit
// significand with the double range. The power tables come from MPFR's own
// correctly rounded powers of ten, not from the product's tables.
//
// Nothing here calls the product: the oracle parses texts, scales, lays out
// and labels by itself, so a comparison with the product is a comparison of
// two independent implementations of the same procedure.
//
//   ConvertText("0,1", ',')            -> accepted, {0x3FFB, 0xCCCCCCCCCCCCCCCD}
//   ConvertText("1e4933", '.')         -> rejected (overflow)
//   DisplayDouble(bits of 0.1, '.')    -> "0.1"
//   Solve("0", "-5", "3", '.').outcome -> Outcome::kZeroDivide, a, b, c written
//
// Single-threaded: MPFR's exponent range is per thread, and the oracle
// changes it around every store.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace roots::oracle {

// An extended value by its fields: bit 15 of signAndExponent is the sign,
// bits 0..14 the biased exponent; significand includes the integer bit.
struct Ext80 {
    std::uint16_t signAndExponent = 0;
    std::uint64_t significand = 0;
    friend bool operator==(const Ext80&, const Ext80&) = default;
};

// "0x3FFB:0xCCCCCCCCCCCCCCCD"
std::string ToString(Ext80 x);

struct Conversion {
    bool accepted = false;
    Ext80 value;  // when accepted
};

// The coefficient text conversion: syntax, per-digit multiply-add, scaling,
// sign, overflow check.
Conversion ConvertText(std::string_view text, char separator);

// v · 10^n in at most three rounded steps through the tables.
Ext80 ScaleByPowerOfTen(Ext80 v, std::int32_t n);

// The extended value nearest to 10^k, 0 <= k <= 4608, from MPFR.
Ext80 PowerOfTen(int k);

// The display text of a double given by its bits.
std::string DisplayDouble(std::uint64_t bits, char separator);

// Rounds an extended value to double as a store does; nullopt on overflow.
std::optional<std::uint64_t> StoreToDouble(Ext80 v);

enum class Outcome { kRoots, kNoRoots, kConvertError, kInvalidOp, kZeroDivide, kOverflow };

// "roots", "noroots", "EConvertError", "EInvalidOp", "EZeroDivide", "EOverflow"
const char* OutcomeName(Outcome outcome);

// The message an error outcome carries (the conversion error quotes text).
std::string OutcomeMessage(Outcome outcome, std::string_view text);

// What one calculation gives, and the module-level values it wrote.
struct Calculation {
    enum Value : unsigned { kA = 0, kB, kC, kX1, kX2, kValueCount };

    Outcome outcome = Outcome::kRoots;
    std::string text;           // the result text or the no-roots message
    unsigned badText = 0;       // for kConvertError: which text (0, 1, 2)
    unsigned written = 0;       // bit i set: value i was written
    std::uint64_t values[kValueCount] = {};  // the bits last written to each
    bool dStored = false;       // the discriminant was stored (into a local)
    std::uint64_t d = 0;        // its bits, when stored
};

Calculation Solve(std::string_view textA, std::string_view textB, std::string_view textC, char separator);

}  // namespace roots::oracle
