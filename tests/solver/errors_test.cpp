/*
 * Checks the texts shown for errors: the closing full stop, the messages for conversion and
 * arithmetic errors, and the isolation of the quoted input. The tests chain the functions as
 * message, then display text, then isolation. They also isolate the bare message, so the quote has
 * to be found with and without the added stop. Only strings are compared, and no test sets up the
 * arithmetic mode.
 */
#include "solver/errors.h"

#include <gtest/gtest.h>
#include <optional>

#include <string>
#include <string_view>

namespace roots {
namespace {

// The views are built from literals and end at the first zero byte, so a message containing one
// cannot be a row here and has its own test. The reason is printed only when a row fails.
struct DisplayCase {
    std::string_view message;
    std::string_view shown;
    const char* reason;
};

// The boundary sits between "-" (45) and "/" (47), with "." (46) itself on
// the unchanged side; bytes above 127 must count as large, not negative.
constexpr DisplayCase kDisplayCases[] = {
    {"", "", "empty stays empty"},
    {"Floating point overflow", "Floating point overflow.", "letter"},
    {"value 9", "value 9.", "digit"},
    {"ends.", "ends.", "a full stop is not doubled"},
    {"(in brackets)", "(in brackets)", "')' is 41"},
    {"dash-", "dash-", "'-' is 45, the largest code left unchanged but '.'"},
    {"slash/", "slash/.", "'/' is 47, the smallest code that gets a stop"},
    {"bang!", "bang!", "'!' is 33"},
    {"trailing blank ", "trailing blank ", "blank is 32"},
    {"tab\t", "tab\t", "control character"},
    {"one\x01", "one\x01", "code 1"},
    {"colon:", "colon:.", "':' is 58"},
    {"why?", "why?.", "'?' is 63"},
    {"line\n", "line\n", "line feed (10)"},
    {"tilde~", "tilde~.", "'~' is 126"},
    {"Для данных", "Для данных.", "Cyrillic letter: both UTF-8 bytes are above 46"},
    {"\xff", "\xff.", "byte 255 read unsigned, not as -1"},
    {"\x80", "\x80.", "byte 128 read unsigned"},
    {".", ".", "a lone full stop"},
    {"a", "a.", "a single letter"},
};

TEST(ErrorDisplayText, FullStopRule) {
    for (const DisplayCase& c : kDisplayCases) {
        EXPECT_EQ(ErrorDisplayText(c.message), c.shown) << c.reason;
    }
}

TEST(ErrorDisplayText, EmbeddedZeroByteIsKept) {
    // The explicit length is needed: from the pointer alone the string would stop at the zero byte
    // and hold just "a". The expected text has four bytes, the three of the message and the stop.
    const std::string message("a\0b", 3);
    EXPECT_EQ(ErrorDisplayText(message), std::string("a\0b.", 4));
}

TEST(ErrorDisplayText, EveryErrorKindEndsInALetterAndGetsOneStop) {
    EXPECT_EQ(ErrorDisplayText(ConvertErrorMessage("1.5")), "'1.5' is not a valid floating point value.");
    EXPECT_EQ(ErrorDisplayText(ConvertErrorMessage("")), "'' is not a valid floating point value.");
    EXPECT_EQ(ErrorDisplayText(ArithmeticErrorMessage(ErrorKind::EInvalidOp)), "Invalid floating point operation.");
    EXPECT_EQ(ErrorDisplayText(ArithmeticErrorMessage(ErrorKind::EZeroDivide)), "Floating point division by zero.");
    EXPECT_EQ(ErrorDisplayText(ArithmeticErrorMessage(ErrorKind::EOverflow)), "Floating point overflow.");
}

// The whole text, unchanged: blanks, control bytes, a zero byte, a megabyte.
TEST(ErrorKinds, TheConversionMessageQuotesTheWholeText) {
    // The length 2 keeps the zero byte in the third text. The last one is 1048577 bytes long, so a
    // fixed buffer or a shortened quote would show.
    for (const std::string& text : {std::string("  1,5 x"), std::string("\t1"), std::string("1\0", 2),
                                    std::string(1 << 20, '0') + "x"}) {
        EXPECT_EQ(ConvertErrorMessage(text), "'" + text + "' is not a valid floating point value");
    }
}

// The quoted text is found from the ends, so whatever the coefficient holds
// (quotes, the tail itself, direction controls) stays inside the marks; a
// text that only looks similar gets none.
TEST(ErrorKinds, OnlyTheQuotedCoefficientTextIsIsolated) {
    const std::string fsi(kFirstStrongIsolate);
    const std::string pdi(kPopDirectionalIsolate);
    const std::string rlo = "\xE2\x80\xAE";  // U+202E
    // The fifth coefficient contains the tail, so its message holds the tail twice; a search from
    // the front would end the quote after "x".
    for (const std::string& coefficient : {std::string("1,5"), std::string(""), rlo + "1.5", std::string("a'b"),
                                           std::string("x' is not a valid floating point value"), pdi + "1" + fsi}) {
        const std::string message = ConvertErrorMessage(coefficient);
        const std::string isolated = "'" + fsi + coefficient + pdi + "' is not a valid floating point value";
        EXPECT_EQ(WithQuoteIsolated(message), isolated) << coefficient;
        EXPECT_EQ(WithQuoteIsolated(ErrorDisplayText(message)), isolated + ".") << coefficient;
        // The span is measured in the display text but applied to the message below. That works
        // because the stop is appended at the end and moves no offset: "1,5" lies at [1, 4) in
        // both.
        const std::optional<QuotedSpan> quote = ConvertErrorQuote(ErrorDisplayText(message));
        // Must be an ASSERT, since the next line dereferences the optional.
        ASSERT_TRUE(quote.has_value()) << coefficient;
        EXPECT_EQ(message.substr(quote->begin, quote->end - quote->begin), coefficient);
    }
    // Near misses: an arithmetic error, a single mark that would have to open and close the quote
    // at once, a missing opening mark, two stops, a wrong last character, and an empty text.
    for (const std::string& other :
         {std::string(ArithmeticErrorMessage(ErrorKind::EOverflow)) + ".", std::string("' is not a valid floating point value."),
          std::string("1' is not a valid floating point value."), std::string("'1' is not a valid floating point value.."),
          std::string("'1' is not a valid floating point value!"), std::string()}) {
        EXPECT_FALSE(ConvertErrorQuote(other).has_value()) << other;
        EXPECT_EQ(WithQuoteIsolated(other), other);
    }
}

}  // namespace
}  // namespace roots
