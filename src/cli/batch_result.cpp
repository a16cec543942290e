#include "cli/batch_result.h"

#include "cli/json_text.h"
#include "numtext/display_text.h"
#include "solver/errors.h"
#include "solver/roots.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace roots::cli {
namespace {


// The longest JSON number WriteJsonNumber writes: "-2.2250738585072014e-308".
constexpr std::size_t kMaxJsonNumberLength = 24;

#if defined(__cpp_lib_to_chars) && FLT_EVAL_METHOD == 0
// Removes up to `most` trailing zeros of m and returns how many. Most
// values have none: one test.
int StripTrailingZeros(std::uint64_t& m, int most) {
    int stripped = 0;
    while (stripped < most && m % 10 == 0) {
        m /= 10;
        ++stripped;
    }
    return stripped;
}

// The shortest JSON number of d when it is a decimal of at most 15
// significant digits with no more than 8 decimals and below 10^7, or an
// integer below 2^53, as most coefficients and every first root are; else
// nullptr. The text is std::to_chars's: such a decimal that reads back to d
// is its only decimal of at most 15 digits that does (doubles keep 15
// digits), hence the shortest, and to_chars lays it out in the notation
// that gives the fewer characters, fixed on a tie.
char* WriteShortDecimal(char* out, double d) {
    static constexpr double kPowersOfTen[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    constexpr int kMaxDecimals = 8;
    const bool negative = d < 0;
    const double v = negative ? -d : d;  // NaN fails every comparison below
    std::uint64_t m = 0;  // v = m · 10^q
    int q = 0;
    if (v >= 1 && v < 0x1p53 && static_cast<double>(static_cast<std::uint64_t>(v)) == v) {
        // An integer is exact: its digits are the only shortest ones.
        m = static_cast<std::uint64_t>(v);
        q = StripTrailingZeros(m, 15);
    } else if (v > 0 && v < kPowersOfTen[7]) {
        const double scaled = v * kPowersOfTen[kMaxDecimals];  // below 10^15
        const auto k = static_cast<std::uint64_t>(scaled + 0.5);
        // Far from an integer: more decimals than kept here. Close is only a
        // candidate; the division decides.
        const double gap = scaled - static_cast<double>(k);
        if (k == 0 || gap > scaled * 0x1p-50 || -gap > scaled * 0x1p-50) return nullptr;
        m = k;
        q = StripTrailingZeros(m, kMaxDecimals - 1) - kMaxDecimals;
        // One correctly rounded division: the double nearest m · 10^q.
        if (static_cast<double>(m) / kPowersOfTen[-q] != v) return nullptr;
    } else {
        return nullptr;
    }

    char digits[20];
    char* first = digits + sizeof digits;
    for (std::uint64_t rest = m; rest != 0; rest /= 10) *--first = static_cast<char>('0' + rest % 10);
    const int s = static_cast<int>(digits + sizeof digits - first);
    const int e = s - 1 + q;  // v = d1.d2d3... · 10^e, |e| < 16
    const int fixedLength = q >= 0 ? s + q : (e >= 0 ? s + 1 : 2 - q);
    const int scientificLength = s + (s > 1 ? 1 : 0) + 4;

    if (negative) *out++ = '-';
    if (fixedLength <= scientificLength) {
        if (q >= 0) {
            out = Put(out, {first, static_cast<std::size_t>(s)});
            for (int i = 0; i < q; ++i) *out++ = '0';
        } else if (e >= 0) {
            out = Put(out, {first, static_cast<std::size_t>(e + 1)});
            *out++ = '.';
            out = Put(out, {first + e + 1, static_cast<std::size_t>(s - e - 1)});
        } else {
            *out++ = '0';
            *out++ = '.';
            for (int i = 0; i < -e - 1; ++i) *out++ = '0';
            out = Put(out, {first, static_cast<std::size_t>(s)});
        }
    } else {
        *out++ = first[0];
        if (s > 1) {
            *out++ = '.';
            out = Put(out, {first + 1, static_cast<std::size_t>(s - 1)});
        }
        *out++ = 'e';
        *out++ = e < 0 ? '-' : '+';
        const int magnitude = e < 0 ? -e : e;
        *out++ = static_cast<char>('0' + magnitude / 10);
        *out++ = static_cast<char>('0' + magnitude % 10);
    }
    return out;
}
#endif

// d as a JSON number that reads back to the same double: the shortest such
// decimal; negative zero as -0.0. Room for kMaxJsonNumberLength bytes.
char* WriteJsonNumber(char* out, double d) {
    if (d == 0) return Put(out, std::signbit(d) ? std::string_view("-0.0") : std::string_view("0"));
#ifdef __cpp_lib_to_chars
#if FLT_EVAL_METHOD == 0
    if (char* end = WriteShortDecimal(out, d)) return end;
#endif
    return std::to_chars(out, out + kMaxJsonNumberLength, d).ptr;
#else
    // A standard library without floating-point to_chars (the web build's):
    // the fewest significant digits that read back to d, 17 at most.
    char buffer[32];
    int length = 0;
    for (int digits = 1; digits <= 17; ++digits) {
        length = std::snprintf(buffer, sizeof buffer, "%.*g", digits, d);
        if (std::strtod(buffer, nullptr) == d) break;
    }
    return Put(out, {buffer, static_cast<std::size_t>(length)});
#endif
}

// ,"values":{...} with the first `count` of a, b, c, x1, x2.
constexpr std::size_t kMaxValuesLength = 12 + 5 * (6 + kMaxJsonNumberLength) + 1;

char* PutValues(char* out, const RootValues& values, int count) {
    static constexpr std::string_view kNames[] = {R"("a":)", R"("b":)", R"("c":)", R"("x1":)", R"("x2":)"};
    const double stored[] = {values.a, values.b, values.c, values.x1, values.x2};
    out = Put(out, R"(,"values":{)");
    for (int i = 0; i < count; ++i) {
        if (i > 0) *out++ = ',';
        out = Put(out, kNames[i]);
        out = WriteJsonNumber(out, stored[i]);
    }
    *out++ = '}';
    return out;
}

// The result text of a line with roots and its number texts apart. The core
// writes exactly label, number, line separator, ..., so with a separator that
// needs no escaping the text is written from its parts: the labels need no
// escaping, and the number texts none.
void PutRoots(OutputBuffer& out, const Outcome& outcome, bool plainSeparator) {
    const std::string_view d = outcome.NumberText(0);
    const std::string_view x1 = outcome.NumberText(1);
    const std::string_view x2 = outcome.NumberText(2);
    static_assert(IsVerbatimInJson(kDiscriminantLabel) && IsVerbatimInJson(kFirstRootLabel) &&
                  IsVerbatimInJson(kSecondRootLabel));
    if (plainSeparator) {
        constexpr std::string_view kEscapedLineSeparator = "\\r";
        static_assert(kLineSeparator == '\r');
        constexpr std::size_t kFixed = 64 + kDiscriminantLabel.size() + kFirstRootLabel.size() +
                                       kSecondRootLabel.size() + 2 * kEscapedLineSeparator.size();
        char* p = out.Room(kFixed + 2 * 3 * kMaxDisplayTextLength);
        p = Put(p, R"({"status":"ok","text":")");
        p = Put(p, kDiscriminantLabel);
        p = Put(p, d);
        p = Put(p, kEscapedLineSeparator);
        p = Put(p, kFirstRootLabel);
        p = Put(p, x1);
        p = Put(p, kEscapedLineSeparator);
        p = Put(p, kSecondRootLabel);
        p = Put(p, x2);
        p = Put(p, R"(","d":")");
        p = Put(p, d);
        p = Put(p, R"(","x1":")");
        p = Put(p, x1);
        p = Put(p, R"(","x2":")");
        p = Put(p, x2);
        *p++ = '"';
        out.Commit(p);
        return;
    }
    out.Commit(Put(out.Room(32), R"({"status":"ok","text":)"));
    PutJsonString(out, outcome.text);
    out.Commit(Put(out.Room(8), R"(,"d":)"));
    PutJsonString(out, d);
    out.Commit(Put(out.Room(8), R"(,"x1":)"));
    PutJsonString(out, x1);
    out.Commit(Put(out.Room(8), R"(,"x2":)"));
    PutJsonString(out, x2);
}

void PutError(OutputBuffer& out, std::string_view kind, std::string_view message) {
    out.Commit(Put(out.Room(32), R"({"status":"error","kind":)"));
    PutJsonString(out, kind);
    out.Commit(Put(out.Room(16), R"(,"message":)"));
    PutJsonString(out, message);
}

}  // namespace

std::string FieldCountMessage(std::size_t fields) {
    return "expected 3 tab-separated fields, found " + std::to_string(fields);
}

std::string_view DiscriminantText(const Outcome& outcome, char separator, char (&buffer)[kMaxDisplayTextLength]) {
    return {buffer, LayOutDisplayText(DecomposeForDisplay(outcome.d), separator, buffer)};
}

void WriteBatchResult(OutputBuffer& out, std::string_view line, char separator) {
    std::string_view texts[3];
    std::size_t fields = 0;
    if (!SplitBatchLine(line, texts, fields)) {
        PutError(out, "usage", FieldCountMessage(fields));
        out.Commit(Put(out.Room(2), "}\n"));
        return;
    }
    RootValues values;
    const Outcome outcome = SolveQuadratic(values, texts[0], texts[1], texts[2], separator);
    // Nothing is written before the calculation has ended. The values in the
    // JSON are those of a, b, c, x1, x2 it stored; d is shown as its text.
    const bool plainSeparator = IsVerbatimInJson({&separator, 1});
    switch (outcome.status) {
        case Outcome::Status::Roots:
            PutRoots(out, outcome, plainSeparator);
            break;
        case Outcome::Status::NoRoots: {
            // The core's one no-roots text goes out as it is.
            static_assert(IsVerbatimInJson(kNoRootsMessage));
            if (outcome.text == kNoRootsMessage) {
                char* p = out.Room(32 + kNoRootsMessage.size());
                p = Put(p, R"({"status":"noroots","text":")");
                p = Put(p, kNoRootsMessage);
                *p++ = '"';
                out.Commit(p);
            } else {
                out.Commit(Put(out.Room(32), R"({"status":"noroots","text":)"));
                PutJsonString(out, outcome.text);
            }
            char buffer[kMaxDisplayTextLength];
            const std::string_view d = DiscriminantText(outcome, separator, buffer);
            out.Commit(Put(out.Room(8), R"(,"d":)"));
            if (plainSeparator) {
                char* p = out.Room(2 + d.size());
                *p++ = '"';
                p = Put(p, d);
                *p++ = '"';
                out.Commit(p);
            } else {
                PutJsonString(out, d);
            }
            break;
        }
        case Outcome::Status::Error:
            PutError(out, ErrorKindName(outcome.kind), outcome.text);
            break;
    }
    char* p = out.Room(kMaxValuesLength + 2);
    p = PutValues(p, values, outcome.written);
    out.Commit(Put(p, "}\n"));
}

void AppendJsonNumber(std::string& out, double d) {
    char buffer[kMaxJsonNumberLength];
    out.append(buffer, WriteJsonNumber(buffer, d));
}

void AppendBatchResult(std::string& out, std::string_view line, char separator) {
    OutputBuffer buffer;
    WriteBatchResult(buffer, line, separator);
    out += buffer.View();
}

}  // namespace roots::cli
