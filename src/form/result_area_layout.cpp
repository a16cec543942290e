#include "form/result_area_layout.h"

namespace roots::form {
namespace {

constexpr char16_t kCarriageReturn = u'\r';
constexpr char16_t kLineFeed = u'\n';
constexpr char16_t kTab = u'\t';
constexpr char16_t kSpace = u' ';
constexpr char16_t kPrefix = u'&';

// The text between line breaks; a break at the very end starts no new line.
std::vector<std::u16string_view> Paragraphs(std::u16string_view text) {
    std::vector<std::u16string_view> paragraphs;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != kCarriageReturn && text[i] != kLineFeed) continue;
        paragraphs.push_back(text.substr(start, i - start));
        if (text[i] == kCarriageReturn && i + 1 < text.size() && text[i + 1] == kLineFeed) ++i;
        start = i + 1;
    }
    if (start < text.size()) paragraphs.push_back(text.substr(start));
    return paragraphs;
}

// "&x" draws an underlined x, "&&" one plain "&"; a final lone "&" draws nothing.
ResultLine ApplyPrefixRule(std::u16string_view paragraph) {
    ResultLine visible;
    for (std::size_t i = 0; i < paragraph.size(); ++i) {
        if (paragraph[i] != kPrefix) {
            visible.text += paragraph[i];
            continue;
        }
        if (++i == paragraph.size()) break;
        if (paragraph[i] != kPrefix) visible.underlined.push_back(visible.text.size());
        visible.text += paragraph[i];
    }
    return visible;
}

ResultLine Slice(const ResultLine& paragraph, std::size_t start, std::size_t end) {
    ResultLine line{paragraph.text.substr(start, end - start), {}};
    for (const std::size_t position : paragraph.underlined) {
        if (position >= start && position < end) line.underlined.push_back(position - start);
    }
    return line;
}

int NextTabStop(int x, const TextMeasure& measure) {
    return x / measure.tabStop * measure.tabStop + measure.tabStop;
}

std::size_t SkipSpaces(std::u16string_view text, std::size_t i) {
    while (i < text.size() && text[i] == kSpace) ++i;
    return i;
}

std::size_t SkipWord(std::u16string_view text, std::size_t i) {
    while (i < text.size() && text[i] != kSpace) ++i;
    return i;
}

// Greedy filling: a line takes words while it fits; the spaces where it breaks
// are dropped. Spaces before the first word stay, and a line always takes at
// least one word, so a word wider than the area stands on a line of its own.
void WrapParagraph(const ResultLine& paragraph, int width, const TextMeasure& measure,
                   std::vector<ResultLine>& lines) {
    const std::u16string_view text = paragraph.text;
    const std::size_t firstWordStart = SkipSpaces(text, 0);
    std::size_t lineStart = 0;
    std::size_t lineEnd = SkipWord(text, firstWordStart);
    for (;;) {
        const std::size_t wordStart = SkipSpaces(text, lineEnd);
        if (wordStart == text.size()) break;
        const std::size_t wordEnd = SkipWord(text, wordStart);
        if (LineWidth(text.substr(lineStart, wordEnd - lineStart), measure) > width) {
            lines.push_back(Slice(paragraph, lineStart, lineEnd));
            lineStart = wordStart;
        }
        lineEnd = wordEnd;
    }
    lines.push_back(Slice(paragraph, lineStart, lineEnd));
}

// The piece of line from start up to the next tab (or the end), and where that tab is.
std::u16string_view PieceBeforeTab(std::u16string_view line, std::size_t start, std::size_t& tab) {
    tab = line.find(kTab, start);
    return line.substr(start, (tab == std::u16string_view::npos ? line.size() : tab) - start);
}

}  // namespace

std::vector<TextRun> SplitAtTabStops(std::u16string_view line, const TextMeasure& measure) {
    std::vector<TextRun> runs;
    int x = 0;
    std::size_t start = 0;
    for (;;) {
        std::size_t tab = 0;
        const std::u16string_view piece = PieceBeforeTab(line, start, tab);
        if (!piece.empty()) runs.push_back({x, std::u16string(piece)});
        if (tab == std::u16string_view::npos) break;
        x = NextTabStop(x + measure.width(piece), measure);
        start = tab + 1;
    }
    return runs;
}

int VisibleLineCount(std::size_t lineCount, int areaHeight, int lineHeight) {
    if (areaHeight <= 0 || lineHeight <= 0) return 0;
    const std::size_t fit = static_cast<std::size_t>((areaHeight + lineHeight - 1) / lineHeight);
    return static_cast<int>(lineCount < fit ? lineCount : fit);
}

int LineWidth(std::u16string_view line, const TextMeasure& measure) {
    int x = 0;
    std::size_t start = 0;
    for (;;) {
        std::size_t tab = 0;
        const int end = x + measure.width(PieceBeforeTab(line, start, tab));
        if (tab == std::u16string_view::npos) return end;
        x = NextTabStop(end, measure);
        start = tab + 1;
    }
}

std::vector<ResultLine> ResultAreaLayout(std::u16string_view text, int width, const TextMeasure& measure) {
    std::vector<ResultLine> lines;
    for (const std::u16string_view paragraph : Paragraphs(text)) {
        WrapParagraph(ApplyPrefixRule(paragraph), width, measure, lines);
    }
    return lines;
}

}  // namespace roots::form
