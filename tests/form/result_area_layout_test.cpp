// The result area's text layout: the shared cases (result_area_cases.txt,
// which every edition also runs against what it shows), and the parts the
// editions draw themselves from it: underlines and tab stops.
#include "form/result_area_layout.h"

#include "solver/roots.h"
#include "support/result_area_cases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace roots::form {
namespace {

using testing::FakeMeasure;

// Each UTF-16 unit is encoded by itself into one, two or three bytes, so different texts keep
// different bytes and comparing the results is as strict as comparing the originals. For example
// 0x00E9 gives C3 A9, and 0x2212 gives E2 88 92.
std::string Utf8(std::u16string_view text) {
    std::string out;
    for (const char16_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::vector<std::string> Texts(const std::vector<std::u16string>& lines) {
    std::vector<std::string> texts;
    for (const std::u16string& line : lines) texts.push_back(Utf8(line));
    return texts;
}

TEST(ResultAreaLayout, SharedCases) {
    int checked = 0;
    for (const testing::ResultAreaCase& entry : testing::ReadResultAreaCases(ROOTS_RESULT_AREA_CASES)) {
        // The widths of an entry hold only for the measure it names, so entries for others are
        // skipped here.
        if (entry.measure != "fake") continue;
        std::vector<ResultLine> lines = ResultAreaLayout(entry.text, entry.width, FakeMeasure());
        // Cuts the layout to what the height shows. The count must not exceed the number of lines,
        // or resize would append empty ones.
        lines.resize(static_cast<std::size_t>(VisibleLineCount(lines.size(), entry.height, testing::kFakeLineHeight)));
        std::vector<std::u16string> shown;
        for (const ResultLine& line : lines) shown.push_back(line.text);
        EXPECT_EQ(Texts(shown), Texts(entry.lines)) << "result_area_cases.txt:" << entry.lineNumber;
        ++checked;
    }
    // A list without a "fake" entry would otherwise pass with nothing compared.
    EXPECT_GT(checked, 0);
}

TEST(ResultAreaLayout, UnderlinedCharactersCountFromTheirOwnLine) {
    // Positions index the text as shown, after the markers are gone: "&&" leaves one plain '&' at
    // 5, so the E stands at 7.
    const std::vector<ResultLine> expected = {{u"File & Edit", {0, 7}}};
    EXPECT_EQ(ResultAreaLayout(u"&File && &Edit", 200, FakeMeasure()), expected);
    // At 10 per character "ab" fills the width of 20 exactly. The space at the break is dropped,
    // and the d-line's index starts again from 0.
    const std::vector<ResultLine> wrapped = {{u"ab", {1}}, {u"cd", {0}}};
    EXPECT_EQ(ResultAreaLayout(u"a&b &cd", 20, FakeMeasure()), wrapped);
}

TEST(ResultAreaLayout, NoRootsMessageWrapsWithinTheArea) {
    const std::u16string message = testing::Utf16(kNoRootsMessage);
    for (const int width : {249, 120, 90}) {  // 90: narrower than its longest word
        const std::vector<ResultLine> lines = ResultAreaLayout(message, width, FakeMeasure());
        EXPECT_GT(lines.size(), 1u);
        std::u16string joined;
        for (const ResultLine& line : lines) {
            // Only a single word may be wider than the area.
            if (LineWidth(line.text, FakeMeasure()) > width) {
                EXPECT_EQ(line.text.find(u' '), std::u16string::npos);
            }
            // Each break replaces one space, so joining with single spaces must restore the
            // message; a lost, repeated or split word would show.
            joined += (joined.empty() ? u"" : u" ") + line.text;
        }
        EXPECT_EQ(joined, message) << width;
    }
}

TEST(ResultAreaLayout, TabStops) {
    struct Row {
        std::u16string_view line;
        std::vector<TextRun> runs;
        int width;
    };
    // Stops lie 80 apart, eight characters of 10. Each run holds its left edge and text, and a tab
    // with nothing before it adds no run. A trailing tab still counts towards the width, so "a"
    // and a tab measure 80.
    const Row rows[] = {
        {u"ab", {{0, u"ab"}}, 20},
        {u"a\tb", {{0, u"a"}, {80, u"b"}}, 90},
        {u"\tb", {{80, u"b"}}, 90},
        {u"abcdefgh\tx", {{0, u"abcdefgh"}, {160, u"x"}}, 170},  // ending on a stop goes to the next
        {u"a\t\tb", {{0, u"a"}, {160, u"b"}}, 170},
        {u"a\t", {{0, u"a"}}, 80},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(SplitAtTabStops(row.line, FakeMeasure()), row.runs) << Utf8(row.line);
        EXPECT_EQ(LineWidth(row.line, FakeMeasure()), row.width) << Utf8(row.line);
    }
}

TEST(ResultAreaLayout, VisibleLinesIncludeTheOnePartlyCutOff) {
    EXPECT_EQ(VisibleLineCount(9, 137, 24), 6);   // five whole and 17 pixels of a sixth
    EXPECT_EQ(VisibleLineCount(9, 120, 24), 5);   // exactly five
    // Room for six, but the count never exceeds the lines there are.
    EXPECT_EQ(VisibleLineCount(3, 137, 24), 3);
    EXPECT_EQ(VisibleLineCount(0, 137, 24), 0);
    EXPECT_EQ(VisibleLineCount(9, 0, 24), 0);
}

}  // namespace
}  // namespace roots::form
