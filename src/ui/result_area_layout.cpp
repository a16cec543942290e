/*
 * Turns a caption into lines ready for drawing: the text is cut at its line breaks, the "&" marks
 * are taken out of each paragraph, and what remains is filled into the given width. All measuring
 * goes through the caller's TextMeasure, so nothing here depends on a screen or a font. Wrapping
 * uses LineWidth, and a painter uses it with SplitAtTabStops on the finished lines; both advance
 * over tabs by the same rule, which keeps wrapped and drawn widths equal.
 */
#include "ui/result_area_layout.h"

namespace roots::ui {
namespace {

constexpr QChar kCarriageReturn = u'\r';
constexpr QChar kLineFeed = u'\n';
constexpr QChar kTab = u'\t';
constexpr QChar kSpace = u' ';
constexpr QChar kPrefix = u'&';

// The text between line breaks; a break at the very end starts no new line.
std::vector<QStringView> Paragraphs(QStringView text) {
    std::vector<QStringView> paragraphs;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != kCarriageReturn && text[i] != kLineFeed) continue;
        paragraphs.push_back(text.sliced(start, i - start));
        // CR LF is one break: "a\r\nb" gives "a" and "b". Without the extra step an empty
        // paragraph would stand between them.
        if (text[i] == kCarriageReturn && i + 1 < text.size() && text[i + 1] == kLineFeed) ++i;
        start = i + 1;
    }
    if (start < text.size()) paragraphs.push_back(text.sliced(start));
    return paragraphs;
}

// "&x" draws an underlined x, "&&" one plain "&"; a final lone "&" draws nothing.
ResultLine ApplyPrefixRule(QStringView paragraph) {
    ResultLine visible;
    for (qsizetype i = 0; i < paragraph.size(); ++i) {
        if (paragraph[i] != kPrefix) {
            visible.text += paragraph[i];
            continue;
        }
        if (++i == paragraph.size()) break;
        // Taken before the character is appended, so it is an index into the visible text: "a&bc"
        // becomes "abc" with position 1.
        if (paragraph[i] != kPrefix) visible.underlined.push_back(visible.text.size());
        visible.text += paragraph[i];
    }
    return visible;
}

ResultLine Slice(const ResultLine& paragraph, qsizetype start, qsizetype end) {
    ResultLine line{paragraph.text.sliced(start, end - start), {}};
    for (const qsizetype position : paragraph.underlined) {
        if (position >= start && position < end) line.underlined.push_back(position - start);
    }
    return line;
}

int NextTabStop(int x, const TextMeasure& measure) {
    // The result lies beyond x even when x is on a stop: with stops every 64, 63 gives 64 and 64
    // gives 128. tabStop must not be zero.
    return x / measure.tabStop * measure.tabStop + measure.tabStop;
}

qsizetype SkipSpaces(const QString& text, qsizetype i) {
    while (i < text.size() && text[i] == kSpace) ++i;
    return i;
}

qsizetype SkipWord(const QString& text, qsizetype i) {
    while (i < text.size() && text[i] != kSpace) ++i;
    return i;
}

// Greedy filling: a line takes words while it fits; the spaces where it breaks
// are dropped. Spaces before the first word stay, and a line always takes at
// least one word, so a word wider than the area stands on a line of its own.
void WrapParagraph(const ResultLine& paragraph, int width, const TextMeasure& measure,
                   std::vector<ResultLine>& lines) {
    const QString& text = paragraph.text;
    const qsizetype firstWordStart = SkipSpaces(text, 0);
    qsizetype lineStart = 0;
    qsizetype lineEnd = SkipWord(text, firstWordStart);
    for (;;) {
        const qsizetype wordStart = SkipSpaces(text, lineEnd);
        if (wordStart == text.size()) break;
        const qsizetype wordEnd = SkipWord(text, wordStart);
        // The whole candidate line is measured afresh, because a tab's width depends on where it
        // starts. With width 6 and one unit per character, "aaa bb" fits, "aaa bb cc" does not,
        // and "cc" starts the next line.
        if (LineWidth(QStringView(text).sliced(lineStart, wordEnd - lineStart), measure) > width) {
            lines.push_back(Slice(paragraph, lineStart, lineEnd));
            lineStart = wordStart;
        }
        lineEnd = wordEnd;
    }
    // Runs for an empty paragraph too, so a blank line in the caption keeps its height.
    lines.push_back(Slice(paragraph, lineStart, lineEnd));
}

}  // namespace

std::vector<TextRun> SplitAtTabStops(QStringView line, const TextMeasure& measure) {
    std::vector<TextRun> runs;
    int x = 0;
    qsizetype start = 0;
    for (;;) {
        const qsizetype tab = line.indexOf(kTab, start);
        const QStringView piece = line.sliced(start, (tab < 0 ? line.size() : tab) - start);
        // An empty piece gives no run but still moves x: "\tA" with stops every 64 gives one run,
        // "A" at 64.
        if (!piece.isEmpty()) runs.push_back({x, piece.toString()});
        if (tab < 0) break;
        x = NextTabStop(x + measure.width(piece), measure);
        start = tab + 1;
    }
    return runs;
}

int LineWidth(QStringView line, const TextMeasure& measure) {
    int x = 0;
    qsizetype start = 0;
    for (;;) {
        const qsizetype tab = line.indexOf(kTab, start);
        const int end = x + measure.width(line.sliced(start, (tab < 0 ? line.size() : tab) - start));
        if (tab < 0) return end;
        x = NextTabStop(end, measure);
        start = tab + 1;
    }
}

std::vector<ResultLine> ResultAreaLayout(QStringView text, int width, const TextMeasure& measure) {
    std::vector<ResultLine> lines;
    for (const QStringView paragraph : Paragraphs(text)) {
        WrapParagraph(ApplyPrefixRule(paragraph), width, measure, lines);
    }
    return lines;
}

}  // namespace roots::ui
