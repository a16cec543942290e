// The product against the MPFR oracle over fixed-seed random samples: the
// coefficient conversion, the power-of-ten scaling, the number display, and
// whole calculations, each compared bit
// for bit (texts byte for byte, stored values by their bits, error kinds and
// messages, the values a failing step leaves behind).
//
// ROOTS_ORACLE_SEED and ROOTS_ORACLE_CASES in the environment override the
// seed and the number of cases per sweep; a reported mismatch names the seed
// and the case index, which reproduce it.
#include "oracle/mpfr_oracle.h"
#include "oracle/random_cases.h"

#include "numtext/coefficient_text.h"
#include "numtext/display_text.h"
#include "numtext/power_of_ten.h"
#include "solver/arithmetic_mode.h"
#include "solver/roots.h"
#include "support/oracle_outcome.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cinttypes>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace roots::oracle {
namespace {

constexpr std::uint64_t kDefaultSeed = 0x20261222C0FFEE01ULL;
constexpr std::size_t kMismatchesShown = 20;

std::uint64_t SweepSeed() { return EnvironmentNumber("ROOTS_ORACLE_SEED", kDefaultSeed); }
std::uint64_t SweepCases() { return EnvironmentNumber("ROOTS_ORACLE_CASES", ROOTS_ORACLE_CASES); }

Ext80 ProductBits(Extended x) { return {x.SignAndExponent(), x.Significand()}; }
Extended ProductValue(Ext80 x) { return Extended::FromBits(x.signAndExponent, x.significand); }

std::string DoubleText(std::uint64_t bits) {
    char text[48];
    std::snprintf(text, sizeof text, "0x%016" PRIX64 " (%.17g)", bits, std::bit_cast<double>(bits));
    return text;
}

// Runs a check over case indices 0..count-1 on all processors. A check
// returns a description of the mismatch, or nothing when product and oracle
// agree (or the case is one the procedure leaves undefined: then it counts
// as skipped).
struct CaseResult {
    bool skipped = false;
    std::optional<std::string> mismatch;
    int category = -1;  // an index into the sweep's category names, for the tally
};

void RunSweep(const char* name, std::uint64_t count, const std::function<CaseResult(CaseRandom&)>& check,
              const std::vector<const char*>& categories = {}) {
    const std::uint64_t seed = SweepSeed();
    const unsigned threads = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
    std::atomic<std::uint64_t> next{0}, mismatches{0}, skipped{0};
    std::mutex reportMutex;
    std::vector<std::string> reports;
    std::vector<std::atomic<std::uint64_t>> tally(categories.size());
    constexpr std::uint64_t kBlock = 4096;

    const auto worker = [&] {
        FloatingPointSetup();
        for (;;) {
            const std::uint64_t begin = next.fetch_add(kBlock);
            if (begin >= count) break;
            const std::uint64_t end = std::min(count, begin + kBlock);
            for (std::uint64_t i = begin; i < end; ++i) {
                CaseRandom rng(seed, i);
                CaseResult result;
                try {
                    result = check(rng);
                } catch (const std::exception& e) {
                    result.mismatch = std::string("unexpected exception: ") + e.what();
                }
                if (result.skipped) ++skipped;
                if (result.category >= 0) ++tally[static_cast<std::size_t>(result.category)];
                if (!result.mismatch) continue;
                ++mismatches;
                const std::lock_guard lock(reportMutex);
                if (reports.size() < kMismatchesShown) reports.push_back("case " + std::to_string(i) + ": " + *result.mismatch);
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
    for (std::thread& t : pool) t.join();

    std::printf("[oracle] %s: seed 0x%016" PRIX64 ", %" PRIu64 " cases compared, %" PRIu64 " skipped, %" PRIu64
                " mismatches\n",
                name, seed, count - skipped.load(), skipped.load(), mismatches.load());
    if (!categories.empty()) {
        std::printf("[oracle] %s:", name);
        for (std::size_t i = 0; i < categories.size(); ++i)
            std::printf(" %s %" PRIu64 "%s", categories[i], tally[i].load(), i + 1 < categories.size() ? "," : "\n");
    }
    for (const std::string& r : reports) std::printf("[oracle] %s mismatch, seed 0x%016" PRIX64 ", %s\n", name, seed, r.c_str());
    std::fflush(stdout);
    ::testing::Test::RecordProperty("cases", std::to_string(count - skipped.load()));
    ::testing::Test::RecordProperty("mismatches", std::to_string(mismatches.load()));
    EXPECT_EQ(mismatches.load(), 0u) << name << ": seed 0x" << std::hex << seed << "; the first: "
                                     << (reports.empty() ? "" : reports.front());
}

// ---- Inputs ----

std::string Digits(CaseRandom& rng, std::size_t count) {
    std::string digits;
    for (std::size_t i = 0; i < count; ++i) digits += rng.Digit();
    return digits;
}

char RandomSeparator(CaseRandom& rng) { return rng.Percent(50) ? '.' : ','; }

// A coefficient text: blanks, a sign, 1 to maxDigits mantissa digits around
// an optional separator, an optional exponent, blanks; now and then a byte
// that the syntax rejects, or an exponent whose digits do not stop in time.
std::string RandomNumberText(CaseRandom& rng, char separator, std::size_t maxDigits = 40) {
    std::string text;
    if (rng.Percent(10)) text.append(rng.Size(3) + 1, ' ');
    if (const auto s = rng.Below(100); s < 30)
        text += '-';
    else if (s < 40)
        text += '+';

    const std::size_t count = 1 + rng.Size(maxDigits);
    std::string digits;
    if (rng.Percent(15)) digits.append(rng.Size(count) + 1, '0');
    if (digits.size() < count) digits += rng.NonZeroDigit();
    digits += Digits(rng, count - digits.size());
    const std::size_t integerCount = rng.Percent(20) ? 0 : rng.Size(count + 1);
    text += digits.substr(0, integerCount);
    if (integerCount < count || rng.Percent(10)) {
        text += separator;
        text += digits.substr(integerCount);
    }

    if (rng.Percent(70)) {
        text += rng.Percent(50) ? 'e' : 'E';
        if (const auto s = rng.Below(100); s < 40)
            text += '-';
        else if (s < 55)
            text += '+';
        long magnitude = -1;
        if (const auto r = rng.Below(100); r < 5) {
            // no exponent digits: exponent 0
        } else if (r < 60) {
            magnitude = rng.Between(0, 30);
        } else if (r < 80) {
            magnitude = rng.Between(0, 350);
        } else if (r < 93) {
            magnitude = rng.Between(0, 4999);
        } else if (r < 97) {
            static constexpr long kEdges[] = {4930, 4931, 4932, 4933, 4940, 4950, 4999, 499, 500, 308, 309, 324};
            magnitude = kEdges[rng.Below(std::size(kEdges))] + rng.Between(-2, 2);
        } else {
            magnitude = rng.Between(5000, 99999);  // a digit is left after the exponent stops
        }
        if (magnitude >= 0) {
            if (rng.Percent(10)) text.append(rng.Size(2) + 1, '0');
            text += std::to_string(magnitude);
        }
    }
    if (rng.Percent(10)) text.append(rng.Size(3) + 1, ' ');

    if (rng.Percent(4)) {
        static const std::string kFaults[] = {"\t", "x", ".", ",", " ", "+", "-", "e", "\xC0", std::string(1, '\0'), "5"};
        text.insert(rng.Size(text.size() + 1), kFaults[rng.Size(std::size(kFaults))]);
    }
    return text;
}

// A decimal with the given significant digits and a power of ten, in
// scientific or (when short enough) plain notation.
std::string DecimalText(CaseRandom& rng, char separator, std::size_t significant, long exponent, bool negative) {
    std::string digits(1, rng.NonZeroDigit());
    digits += Digits(rng, significant - 1);
    std::string text = negative ? "-" : "";
    if (exponent >= 0 && exponent < 20 && rng.Percent(50)) {
        const auto integerCount = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= integerCount) {
            text += digits + std::string(integerCount - digits.size(), '0');
        } else {
            text += digits.substr(0, integerCount) + separator + digits.substr(integerCount);
        }
        return text;
    }
    text += digits.substr(0, 1);
    if (digits.size() > 1) text += separator + digits.substr(1);
    return text + "e" + std::to_string(exponent);
}

std::string GeneralText(CaseRandom& rng, char separator) {
    return DecimalText(rng, separator, 1 + rng.Size(17), rng.Between(-20, 20), rng.Percent(40));
}

// digits · factor, in decimal.
std::string TimesSmall(const std::string& digits, unsigned factor) {
    std::string out(digits.size(), '0');
    unsigned carry = 0;
    for (std::size_t i = digits.size(); i-- > 0;) {
        const unsigned v = static_cast<unsigned>(digits[i] - '0') * factor + carry;
        out[i] = static_cast<char>('0' + v % 10);
        carry = v / 10;
    }
    while (carry != 0) {
        out.insert(out.begin(), static_cast<char>('0' + carry % 10));
        carry /= 10;
    }
    return out;
}

// A number exactly halfway between two neighbouring doubles (an odd 54-bit
// integer times a power of two), written out in full.
std::string DoubleTieText(CaseRandom& rng, char separator) {
    const std::uint64_t odd = ((std::uint64_t{1} << 53) | (rng.Next() & ((std::uint64_t{1} << 53) - 1))) | 1;
    std::string text = rng.Percent(50) ? "-" : "";
    if (rng.Percent(40)) return text + std::to_string(odd << rng.Below(11));  // below 2^64: exact digits
    // odd · 2^-p = odd · 5^p / 10^p: p fraction digits.
    const unsigned p = 1 + static_cast<unsigned>(rng.Below(20));
    std::string digits = std::to_string(odd);
    for (unsigned i = 0; i < p; ++i) digits = TimesSmall(digits, 5);
    if (digits.size() <= p) digits.insert(0, p + 1 - digits.size(), '0');
    return text + digits.substr(0, digits.size() - p) + separator + digits.substr(digits.size() - p);
}

struct Triple {
    std::string a, b, c;
};

Triple RandomTriple(CaseRandom& rng, char separator) {
    const auto r = rng.Below(100);
    if (r < 30) return {GeneralText(rng, separator), GeneralText(rng, separator), GeneralText(rng, separator)};
    if (r < 40) {
        // a = 0 in many spellings; then b alone decides between 0/0 and x/0.
        static const char* const kZeros[] = {"0", "-0", "0e5", "1e-400", "-1e-4000", "0,", "0.0"};
        std::string a = kZeros[rng.Below(std::size(kZeros))];
        std::replace(a.begin(), a.end(), rng.Percent(50) ? ',' : '.', separator);
        std::string b;
        if (const auto s = rng.Below(4); s == 0)
            b = std::to_string(rng.Between(-30, 30));
        else if (s == 1)
            b = std::to_string(rng.Between(-30, 30)) + separator + "5";
        else if (s == 2)
            b = std::string(rng.Percent(50) ? "-" : "") + "0" + separator + "1";
        else
            b = GeneralText(rng, separator);
        return {a, b, GeneralText(rng, separator)};
    }
    if (r < 55) {
        // c = 0 and b < 0: x1 = -b/a, here a tie of the four-decimal rounding
        // (or a near one), up to the 2^63 limit of the scaled root.
        struct Scale {
            const char* a;
            unsigned factor;
            unsigned extraExponent;
        };
        static constexpr Scale kScales[] = {{"1", 1, 0}, {"2", 2, 0}, {"4", 4, 0}, {"0.5", 5, 1}, {"0.25", 25, 2}};
        const Scale& s = kScales[rng.Below(std::size(kScales))];
        std::uint64_t m = rng.Below(10);
        for (long digits = rng.Between(0, 14); digits > 0; --digits) m = m * 10 + rng.Below(10);
        std::string mantissa = std::to_string((2 * m + 1) * 5 * s.factor);
        unsigned exponent = 5 + s.extraExponent;
        if (rng.Percent(30)) {
            mantissa += rng.Percent(50) ? "1" : "9";
            ++exponent;
        }
        std::string a = std::string(rng.Percent(50) ? "-" : "") + s.a;
        std::replace(a.begin(), a.end(), '.', separator);
        std::string c = rng.Percent(80) ? "0" : DecimalText(rng, separator, 1 + rng.Size(3), -rng.Between(20, 40), rng.Percent(50));
        return {a, "-" + mantissa + "e-" + std::to_string(exponent), c};
    }
    if (r < 70) {
        // Tiny and huge magnitudes: the edges of the double range, of the
        // square of b, and of the extended range.
        static constexpr long kBands[][2] = {{-330, -280}, {-165, -140}, {140, 165}, {280, 310},
                                             {300, 320},   {-4950, -4900}, {4900, 4935}, {-10, 10}};
        if (rng.Percent(25)) {
            // a tiny, |b| near 1e10, c = 1: the first root at the end of the
            // double range, of its scaling, and of the 64-bit integers.
            return {DecimalText(rng, separator, 1 + rng.Size(3), -rng.Between(285, 310), false),
                    DecimalText(rng, separator, 1 + rng.Size(3), 10, rng.Percent(50)), "1"};
        }
        Triple t;
        for (std::string* text : {&t.a, &t.b, &t.c}) {
            const auto* band = kBands[rng.Below(std::size(kBands))];
            *text = DecimalText(rng, separator, 1 + rng.Size(17), rng.Between(band[0], band[1]), rng.Percent(40));
        }
        return t;
    }
    if (r < 80) {
        Triple t{GeneralText(rng, separator), GeneralText(rng, separator), GeneralText(rng, separator)};
        std::string* texts[] = {&t.a, &t.b, &t.c};
        *texts[rng.Below(3)] = DoubleTieText(rng, separator);
        return t;
    }
    if (r < 90) {
        return {RandomNumberText(rng, separator), RandomNumberText(rng, separator), RandomNumberText(rng, separator)};
    }
    // b·b close to 4·a·c: d near zero, of either sign, or exactly zero.
    const double a = std::strtod(GeneralText(rng, '.').c_str(), nullptr);
    double c = std::strtod(GeneralText(rng, '.').c_str(), nullptr);
    if ((a < 0) != (c < 0)) c = -c;
    char b[40];
    std::snprintf(b, sizeof b, "%.*g", static_cast<int>(rng.Between(15, 17)), (rng.Percent(50) ? -1 : 1) * std::sqrt(4 * a * c));
    char aText[40], cText[40];
    std::snprintf(aText, sizeof aText, "%.17g", a);
    std::snprintf(cText, sizeof cText, "%.17g", c);
    Triple t{aText, b, cText};
    for (std::string* text : {&t.a, &t.b, &t.c}) std::replace(text->begin(), text->end(), '.', separator);
    return t;
}

// A double near a decimal boundary of the display: halfway between two
// 15-digit decimals, or next to a power of ten, give or take a few units.
std::uint64_t RandomDisplayDouble(CaseRandom& rng) {
    const auto r = rng.Below(100);
    if (r < 40) return rng.Next();  // any bits: every binade, denormals, infinities, NaNs
    std::string text;
    if (r < 70) {
        text = std::string(1, rng.NonZeroDigit()) + Digits(rng, 14) + "5e" + std::to_string(rng.Between(-339, 293));
    } else if (r < 85) {
        text = std::string(1, rng.NonZeroDigit()) + Digits(rng, 16) + "e" + std::to_string(rng.Between(-340, 292));
    } else {
        text = "1e" + std::to_string(rng.Between(-324, 308));
    }
    const double nearest = std::strtod(text.c_str(), nullptr);
    std::uint64_t bits = std::bit_cast<std::uint64_t>(nearest);
    bits = bits + static_cast<std::uint64_t>(rng.Between(-3, 3));
    if (rng.Percent(50)) bits ^= std::uint64_t{1} << 63;
    return bits;
}

Ext80 RandomExtended(CaseRandom& rng, std::uint16_t lowestField, std::uint16_t highestField) {
    const auto field = static_cast<std::uint16_t>(rng.Between(lowestField, highestField));
    const std::uint16_t sign = rng.Percent(50) ? 0x8000 : 0;
    std::uint64_t significand = rng.Next() | 0x8000000000000000ULL;
    if (rng.Percent(20)) significand &= ~((std::uint64_t{1} << rng.Below(64)) - 1);  // short significands: exact cases
    return {static_cast<std::uint16_t>(sign | field), significand};
}

// ---- Sweeps ----

TEST(OracleSweep, CoefficientConversion) {
    RunSweep("conversion", SweepCases(), [](CaseRandom& rng) -> CaseResult {
        const char separator = RandomSeparator(rng);
        const std::string text = RandomNumberText(rng, separator);
        const Conversion expected = ConvertText(text, separator);
        Conversion got;
        if (const std::optional<Extended> v = CoefficientTextToNumber(text, separator)) got = {true, ProductBits(*v)};
        const std::string what = Quoted(text) + " separator '" + separator + "'";
        if (got.accepted != expected.accepted)
            return {false, what + (got.accepted ? ": accepted as " + ToString(got.value) : ": rejected") +
                               ", the oracle " + (expected.accepted ? "accepts " + ToString(expected.value) : "rejects")};
        if (got.accepted && got.value != expected.value)
            return {false, what + ": " + ToString(got.value) + ", the oracle " + ToString(expected.value)};
        if (ControlWord() != kArithmeticModeControlWord || Status() != 0)
            return {false, what + ": control word or status not restored"};
        return {false, {}, got.accepted ? 0 : 1};
    }, {"accepted", "rejected"});
}

TEST(OracleSweep, PowerOfTenScaling) {
    RunSweep("scaling", SweepCases(), [](CaseRandom& rng) -> CaseResult {
        Ext80 v = RandomExtended(rng, 1, 0x7FFE);
        auto n = static_cast<std::int32_t>(rng.Between(-5119, 5119));
        if (const auto r = rng.Below(100); r < 10) {
            n = static_cast<std::int32_t>(rng.Between(5100, 5140) * (rng.Percent(50) ? 1 : -1));  // the bounds
        } else if (r < 25) {
            // Results among the extended denormals, where every division rounds
            // onto a coarser grid.
            v = RandomExtended(rng, 0x3F00, 0x4100);
            n = static_cast<std::int32_t>(-rng.Between(4920, 4960));
        }
        const Ext80 expected = ScaleByPowerOfTen(v, n);
        const Ext80 got = ProductBits(roots::ScaleByPowerOfTen(ProductValue(v), n));
        ClearStatus();
        if (got == expected) return {};
        return {false, ToString(v) + " by 10^" + std::to_string(n) + ": " + ToString(got) + ", the oracle " + ToString(expected)};
    });
}

TEST(OracleSweep, DisplayOfDoubles) {
    RunSweep("display of doubles", SweepCases(), [](CaseRandom& rng) -> CaseResult {
        const std::uint64_t bits = RandomDisplayDouble(rng);
        const char separator = RandomSeparator(rng);
        const std::string expected = DisplayDouble(bits, separator);
        const double d = std::bit_cast<double>(bits);
        const std::string got = NumberToDisplayText(d, separator);
        ClearStatus();  // widening a signalling NaN raises a masked invalid operation
        if (got == expected) return {};
        return {false, DoubleText(bits) + ": " + Quoted(got) + ", the oracle " + Quoted(expected)};
    });
}

std::string Describe(const Triple& t, char separator) {
    return Quoted(t.a) + " " + Quoted(t.b) + " " + Quoted(t.c) + " separator '" + separator + "'";
}

TEST(OracleSweep, WholeCalculations) {
    RunSweep("calculation", SweepCases(), [](CaseRandom& rng) -> CaseResult {
        const char separator = RandomSeparator(rng);
        const Triple t = RandomTriple(rng, separator);
        const Calculation expected = Solve(t.a, t.b, t.c, separator);

        // The values not written must keep what they held before.
        constexpr std::uint64_t kUntouched = 0x7FF8DEAD0000BEEFULL;
        const double untouched = std::bit_cast<double>(kUntouched);
        RootValues values{untouched, untouched, untouched, untouched, untouched};
        const roots::Outcome result = SolveQuadratic(values, t.a, t.b, t.c, separator);
        const Outcome outcome = OutcomeOf(result);
        const std::string& text = result.text;
        const std::string what = Describe(t, separator);
        if (outcome != expected.outcome)
            return {false, what + ": " + OutcomeName(outcome) + ", the oracle " + OutcomeName(expected.outcome)};
        const std::string_view texts[] = {t.a, t.b, t.c};
        const std::string expectedText = outcome == Outcome::kRoots || outcome == Outcome::kNoRoots
                                             ? expected.text
                                             : OutcomeMessage(outcome, texts[expected.badText]);
        if (text != expectedText) return {false, what + ": " + Quoted(text) + ", the oracle " + Quoted(expectedText)};

        const double* got[] = {&values.a, &values.b, &values.c, &values.x1, &values.x2};
        static const char* const kNames[] = {"a", "b", "c", "x1", "x2"};
        for (unsigned i = 0; i < Calculation::kValueCount; ++i) {
            const bool written = (expected.written >> i) & 1;
            if (written != (result.written > i))
                return {false, what + " (" + OutcomeName(outcome) + "): " + std::to_string(result.written) +
                                   " values reported stored, the oracle wrote " + kNames[i] + (written ? "" : " not")};
            const std::uint64_t want = written ? expected.values[i] : kUntouched;
            const auto have = std::bit_cast<std::uint64_t>(*got[i]);
            if (have != want)
                return {false, what + " (" + OutcomeName(outcome) + "): " + kNames[i] + " = " + DoubleText(have) +
                                   ", the oracle " + DoubleText(want)};
        }
        if (result.dStored != expected.dStored ||
            (expected.dStored && std::bit_cast<std::uint64_t>(result.d) != expected.d))
            return {false, what + " (" + OutcomeName(outcome) + "): d = " + DoubleText(std::bit_cast<std::uint64_t>(result.d)) +
                               (result.dStored ? " stored" : " not stored") + ", the oracle " +
                               (expected.dStored ? DoubleText(expected.d) : std::string("stores none"))};
        const bool error = outcome != Outcome::kRoots && outcome != Outcome::kNoRoots;
        if (ControlWord() != kArithmeticModeControlWord || (Status() & kReportedConditions) != 0 ||
            (error && Status() != 0))
            return {false, what + ": control word or status not the arithmetic mode's afterwards"};
        return {false, {}, static_cast<int>(outcome)};
    }, {"roots", "noroots", "EConvertError", "EInvalidOp", "EZeroDivide", "EOverflow"});
}

}  // namespace
}  // namespace roots::oracle

namespace roots::oracle {
namespace {

// Divisions whose quotient is half the smallest extended denormal, 2^-16446,
// or just above it: exactly half (10^m exact, m <= 27) is a tie to zero, a
// little more goes up to 2^-16445. For each fine power 10^m, the extended
// values from 2^-16446 · 10^m (rounded up) on, divided by the table entry.
TEST(OracleSweep, QuotientsNearHalfTheSmallestDenormal) {
    FloatingPointSetup();
    std::uint64_t compared = 0, mismatches = 0;
    for (unsigned long m = 1; m < 32; ++m) {
        mpfr_t x;
        mpfr_init2(x, 64);
        mpfr_ui_pow_ui(x, 10, m, MPFR_RNDU);
        mpfr_mul_2si(x, x, -16446, MPFR_RNDU);
        const long e2 = mpfr_get_exp(x) - 1;
        mpfr_mul_2si(x, x, 63 - e2, MPFR_RNDN);
        const auto significand = static_cast<std::uint64_t>(mpfr_get_uj(x, MPFR_RNDN));
        mpfr_clear(x);
        for (std::uint64_t k = 0; k < 4; ++k) {
            const Ext80 v{static_cast<std::uint16_t>(e2 + 16383), significand + k};
            const auto n = -static_cast<std::int32_t>(m);
            const Ext80 expected = ScaleByPowerOfTen(v, n);
            const Ext80 got = ProductBits(roots::ScaleByPowerOfTen(ProductValue(v), n));
            ++compared;
            if (got != expected) {
                ++mismatches;
                ADD_FAILURE() << ToString(v) << " by 10^" << n << ": " << ToString(got) << ", the oracle " << ToString(expected);
            }
        }
    }
    ClearStatus();
    std::printf("[oracle] quotients near half the smallest denormal: %" PRIu64 " cases compared, %" PRIu64 " mismatches\n",
                compared, mismatches);
}

}  // namespace
}  // namespace roots::oracle
