// How the result area (Label4) lays out its text: line breaks, word wrap at
// spaces, tab stops and the ampersand rule. A pure function of the text, the
// area's width and a way to measure text, so it can be checked without a
// screen, and no toolkit in it: the Qt window, the Win32 one and the web page
// (compiled into its module, measuring with the browser) all draw with it.
// Texts are UTF-16. With every character 10 pixels wide and tab stops every 80:
//
//   "ab cd",      width 50  -> "ab cd"
//   "ab cd",      width 40  -> "ab", "cd"          (broken at the space)
//   "abcdef gh",  width 40  -> "abcdef", "gh"      (a long word stands alone)
//   "x1= 1\rx2= 2"          -> "x1= 1", "x2= 2"    (CR, LF and CR LF end a line)
//   "&File && on"           -> "File & on", "F" underlined
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace roots::form {

struct TextMeasure {
    std::function<int(std::u16string_view)> width;  // advance of a text without tabs
    int tabStop = 1;                        // pixels between tab stops, above 0
};

struct ResultLine {
    std::u16string text;                  // what is drawn: "&" rule applied, tabs kept
    std::vector<std::size_t> underlined;  // positions in text of underlined characters

    bool operator==(const ResultLine&) const = default;
};

// A stretch of a line between tabs and the x where it starts.
struct TextRun {
    int x = 0;
    std::u16string text;

    bool operator==(const TextRun&) const = default;
};

// The lines of text, top to bottom, for an area width pixels wide. Lines that
// fall below the area are still listed; the drawing clips them.
std::vector<ResultLine> ResultAreaLayout(std::u16string_view text, int width, const TextMeasure& measure);

// How many of lineCount lines an area areaHeight pixels high shows, whole or
// in part, lines lineHeight apart from its top: the rest are cut off.
//   137 high, 24 apart: 5 whole and the top 17 pixels of a sixth -> 6
int VisibleLineCount(std::size_t lineCount, int areaHeight, int lineHeight);

// A line cut at its tabs, each tab moving on to the next stop strictly right of
// the text before it.   "a\tb" -> {0, "a"}, {80, "b"}
std::vector<TextRun> SplitAtTabStops(std::u16string_view line, const TextMeasure& measure);

// Where a line drawn from x = 0 ends, tabs expanded.
int LineWidth(std::u16string_view line, const TextMeasure& measure);

}  // namespace roots::form
