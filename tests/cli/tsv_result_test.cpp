// One batch line's tab-separated output in process: every outcome, the
// escaping of the four bytes, and separators the command line refuses but the
// library takes.
#include "cli/tsv_result.h"
#include "solver/arithmetic_mode.h"

#include <gtest/gtest.h>

#include <string>

namespace roots::cli {
namespace {

std::string Tsv(const std::string& line, char separator = '.') {
    std::string out;
    AppendTsvResult(out, line, separator);
    return out;
}

TEST(TsvResult, EveryOutcome) {
    FloatingPointSetup();
    const struct {
        std::string line;
        char separator;
        std::string expected;
    } cases[] = {
        {"1\t10\t3", '.', "ok\t88\t-0.3096\t-9.69041575982343\n"},
        {"1\t-0,00025\t0", ',', "ok\t6,25E-8\t0,0002\t5,42630481834786E-21\n"},
        {"1\t1\t1", '.', "noroots\t-3\n"},
        {"1\t1\t1,5", ',', "noroots\t-5\n"},
        {"0\t5\t3", '.', "error\tEInvalidOp\tInvalid floating point operation\n"},
        {"0\t-5\t3", '.', "error\tEZeroDivide\tFloating point division by zero\n"},
        {"1e-295\t-1e10\t1", '.', "error\tEOverflow\tFloating point overflow\n"},
        {"1\t1,5\t3", '.', "error\tEConvertError\t'1,5' is not a valid floating point value\n"},
        {"1\t10", '.', "error\tusage\texpected 3 tab-separated fields, found 2\n"},
        {"", '.', "error\tusage\texpected 3 tab-separated fields, found 1\n"},
        {"1\t2\t3\t", '.', "error\tusage\texpected 3 tab-separated fields, found 4\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(Tsv(c.line, c.separator), c.expected) << c.line;
}

TEST(TsvResult, TabLineEndsAndBackslashEscapedOtherBytesAsTheyAre) {
    FloatingPointSetup();
    const struct {
        std::string text;  // the coefficient a, which the message quotes
        std::string shown;
    } cases[] = {
        {"a\\b", "a\\\\b"},
        {"x\ry", "x\\ry"},
        {"\\t", "\\\\t"},         // a backslash and a t: not a tab
        {"\\\\n", "\\\\\\\\n"},   // two backslashes and an n
        {"\xe9\xff", "\xe9\xff"},  // not UTF-8: the bytes themselves
        {"Ж \"q\"", "Ж \"q\""},    // quotes are nothing special here
        {"\\N", "\\\\N"},          // never COPY's NULL
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tsv(c.text + "\t1\t1"), "error\tEConvertError\t'" + c.shown + "' is not a valid floating point value\n")
            << c.text;
    }
}

TEST(TsvResult, ASeparatorThatNeedsEscapingIsEscapedInEveryNumber) {
    FloatingPointSetup();
    EXPECT_EQ(Tsv("1\t-0\\00025\t0", '\\'), "ok\t6\\\\25E-8\t0\\\\0002\t5\\\\42630481834786E-21\n");
    EXPECT_EQ(Tsv("1\t1\t1\\5", '\\'), "noroots\t-5\n");
    EXPECT_EQ(Tsv("1\t-0\r00025\t0", '\r'), "ok\t6\\r25E-8\t0\\r0002\t5\\r42630481834786E-21\n");
    EXPECT_EQ(Tsv("1\t-0\xe9" "00025\t0", '\xe9'), "ok\t6\xe9" "25E-8\t0\xe9" "0002\t5\xe9" "42630481834786E-21\n");
}

TEST(TsvResult, ALongTextIsEscapedWholeAcrossItsPieces) {
    // Escaped bytes on both sides of every 4096-byte piece boundary.
    FloatingPointSetup();
    std::string text, shown;
    for (int i = 0; i < 20000; ++i) {
        const char c = i % 4095 == 0 ? '\\' : i % 4097 == 1 ? '\r' : static_cast<char>('a' + i % 26);
        text += c;
        shown += c == '\\' ? "\\\\" : c == '\r' ? "\\r" : std::string(1, c);
    }
    EXPECT_EQ(Tsv("1\t" + text + "\t1"), "error\tEConvertError\t'" + shown + "' is not a valid floating point value\n");
}

}  // namespace
}  // namespace roots::cli
