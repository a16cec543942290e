// The result area's text layout with a made-up font: "i" is 4 pixels wide,
// every other character 10, tab stops every 80.
#include "textlayout/result_area_layout.h"

#include "ui/result_area.h"

#include "solver/roots.h"

#include <QStringList>
#include <QTest>

#include <vector>

using roots::ui::LineWidth;
using roots::ui::QtView;
using roots::ui::Utf16View;
using roots::ui::ResultAreaLayout;
using roots::ui::ResultLine;
using roots::ui::SplitAtTabStops;
using roots::ui::TextMeasure;
using roots::ui::TextRun;

namespace {

// Widths simply add up, so each expected break can be worked out by hand: "iiii ab" is 4·4 + 10 +
// 2·10 = 46.
int FakeWidth(std::u16string_view text) {
    int width = 0;
    for (const char16_t c : text) width += c == u'i' ? 4 : 10;
    return width;
}

const TextMeasure kMeasure{FakeWidth, 80};

// Drops the underline positions, so that lines() compares the text alone; underlinedCharacters()
// checks the positions.
QStringList Texts(const std::vector<ResultLine>& lines) {
    QStringList texts;
    for (const ResultLine& line : lines) texts << QtView(line.text).toString();
    return texts;
}

}  // namespace

namespace QTest {
// QCOMPARE calls this to print both sides when they differ, for example "ab" _1; "cd" _0; with the
// underlined positions after each text. The test library frees the result with delete[], hence
// qstrdup.
template <>
char* toString(const std::vector<ResultLine>& lines) {
    QString text;
    for (const ResultLine& line : lines) {
        text += QLatin1Char('"') + QString::fromStdU16String(line.text) + QLatin1Char('"');
        for (const std::size_t position : line.underlined) text += QStringLiteral(" _") + QString::number(position);
        text += QStringLiteral("; ");
    }
    return qstrdup(text.toUtf8().constData());
}
// Prints each run as its x and its text, such as 0:"a" 80:"b".
template <>
char* toString(const std::vector<TextRun>& runs) {
    QString text;
    for (const TextRun& run : runs) text += QString::number(run.x) + QStringLiteral(":\"") + QString::fromStdU16String(run.text) + QStringLiteral("\" ");
    return qstrdup(text.toUtf8().constData());
}
}  // namespace QTest

class ResultAreaLayoutTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a text, the area's width in pixels and the lines expected from it. Many
    // widths sit exactly on a limit, so changing FakeWidth or the tab distance means working the
    // rows out again.
    void lines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("empty text, no line") << "" << 100 << QStringList{};
        // Five characters make 50, and a line as wide as the area still fits.
        QTest::newRow("fits exactly") << "ab cd" << 50 << QStringList{"ab cd"};
        QTest::newRow("one pixel short: break at the space") << "ab cd" << 49 << QStringList{"ab", "cd"};
        QTest::newRow("measured, not counted") << "iiii ab" << 50 << QStringList{"iiii ab"};
        // Ten "i" take 40 and fit, but with the space and "ab" the line would need 70.
        QTest::newRow("measured, not counted, too wide") << "iiiiiiiiii ab" << 50
                                                        << QStringList{"iiiiiiiiii", "ab"};
        QTest::newRow("lone CR") << "ab\rcd" << 100 << QStringList{"ab", "cd"};
        QTest::newRow("lone LF") << "ab\ncd" << 100 << QStringList{"ab", "cd"};
        QTest::newRow("CR LF is one break") << "ab\r\ncd" << 100 << QStringList{"ab", "cd"};
        // Only the order CR LF pairs up; here LF ends the first line and CR ends an empty second
        // one.
        QTest::newRow("LF CR is two") << "ab\n\rcd" << 100 << QStringList{"ab", "", "cd"};
        QTest::newRow("empty line between") << "ab\r\rcd" << 100 << QStringList{"ab", "", "cd"};
        QTest::newRow("leading break") << "\rab" << 100 << QStringList{"", "ab"};
        QTest::newRow("final break adds no line") << "ab\r" << 100 << QStringList{"ab"};
        // "aa bb" fills the 50 exactly, while adding " cc" would need 80.
        QTest::newRow("greedy filling") << "aa bb cc dd" << 50 << QStringList{"aa bb", "cc dd"};
        // The whole text needs 70. All three spaces at the break go, so the second line starts
        // with "bb" and not with a blank.
        QTest::newRow("spaces at a break are dropped") << "aa   bb" << 40 << QStringList{"aa", "bb"};
        QTest::newRow("spaces inside a line stay") << "a  b" << 40 << QStringList{"a  b"};
        QTest::newRow("leading spaces stay") << "  ab" << 40 << QStringList{"  ab"};
        // "cdefgh" needs 60 of the 40 available: it is neither joined to a neighbour nor cut, but
        // stands wider than the area.
        QTest::newRow("long word stands alone") << "ab cdefgh ij" << 40 << QStringList{"ab", "cdefgh", "ij"};
        QTest::newRow("long first word") << "abcdefgh ij" << 40 << QStringList{"abcdefgh", "ij"};
        QTest::newRow("long word is never split") << "abcdefghij" << 30 << QStringList{"abcdefghij"};
        QTest::newRow("wrap is per line") << "aa bb\rcc" << 30 << QStringList{"aa", "bb", "cc"};
        // "aaaa" ends at 40, the tab leads to 80 and "bb" ends at 100, which just fits; " cc" does
        // not and wraps at the space.
        QTest::newRow("a tab is no break") << "aaaa\tbb cc" << 100 << QStringList{"aaaa\tbb", "cc"};
        QTest::newRow("ampersand hides") << "&ab" << 100 << QStringList{"ab"};
        QTest::newRow("double ampersand draws one") << "a&&b" << 100 << QStringList{"a&b"};
        QTest::newRow("final lone ampersand draws nothing") << "ab&" << 100 << QStringList{"ab"};
        // The drawn "ab c" takes exactly 40; with its three ampersands measured it would need 70
        // and wrap.
        QTest::newRow("ampersands are not measured") << "&a&b &c" << 40 << QStringList{"ab c"};
        // The first and last lines have 21 characters each, 210 pixels, and so stay whole in 249.
        QTest::newRow("result text, wide area")
            << "Дискриминант равен 88\rx1= -0.3096\rx2= -9.69041575982343" << 249
            << QStringList{"Дискриминант равен 88", "x1= -0.3096", "x2= -9.69041575982343"};
        // In 150 pixels "Дискриминант" takes 120 and "равен" no longer fits beside it. The last
        // number takes 170 by itself, so it leaves its label and still overhangs the area.
        QTest::newRow("result text, numbers that do not fit beside their labels")
            << "Дискриминант равен 88\rx1= -0.3096\rx2= -9.69041575982343" << 150
            << QStringList{"Дискриминант", "равен 88", "x1= -0.3096", "x2=", "-9.69041575982343"};
    }

    void lines() {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QStringList, expected);
        QCOMPARE(Texts(ResultAreaLayout(Utf16View(text), width, kMeasure)), expected);
    }

    void underlinedCharacters() {
        // Positions count in the drawn text, not in the source: "E" is at 10 in the source but at
        // 7 once the markers are gone. The doubled ampersand is drawn and underlines nothing.
        const std::vector<ResultLine> expected = {{u"File & Edit", {0, 7}}};
        QCOMPARE(ResultAreaLayout(u"&File && &Edit", 200, kMeasure), expected);

        // After a break the positions count from the start of their own line.
        const std::vector<ResultLine> wrapped = {{u"ab", {1}}, {u"cd", {0}}};
        // "c" would be at 3 in the unbroken "ab cd"; the break at 20 pixels makes it position 0 of
        // the second line.
        QCOMPARE(ResultAreaLayout(u"a&b &cd", 20, kMeasure), wrapped);
    }

    void noRootsMessageWrapsWithinTheArea_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("the area") << 249;
        QTest::newRow("narrow") << 120;
        QTest::newRow("narrower than its longest word") << 90;
    }

    void noRootsMessageWrapsWithinTheArea() {
        QFETCH(int, width);
        // The size is passed along, so the conversion does not depend on a terminating zero.
        const QString message = QString::fromUtf8(roots::kNoRootsMessage.data(),
                                                  static_cast<qsizetype>(roots::kNoRootsMessage.size()));
        const std::vector<ResultLine> lines = ResultAreaLayout(Utf16View(message), width, kMeasure);
        // With a single line the checks below would say nothing about wrapping.
        QVERIFY(lines.size() > 1);
        for (const ResultLine& line : lines) {
            // Only a single word may be wider than the area.
            if (LineWidth(line.text, kMeasure) > width) {
                QVERIFY2(line.text.find(u' ') == std::u16string::npos, qPrintable(QtView(line.text).toString()));
            }
        }
        // Joining with single spaces gives back the message only if each break replaced one space
        // and no character was lost, doubled or moved.
        QCOMPARE(Texts(lines).join(u' '), message);
    }

    // The width column is where the line ends, tabs included, and can lie beyond the last run's
    // text.
    void tabStops_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<std::vector<TextRun>>("runs");
        QTest::addColumn<int>("width");

        QTest::newRow("no tab") << "ab" << std::vector<TextRun>{{0, u"ab"}} << 20;
        QTest::newRow("to the first stop") << "a\tb" << std::vector<TextRun>{{0, u"a"}, {80, u"b"}} << 90;
        QTest::newRow("leading tab") << "\tb" << std::vector<TextRun>{{80, u"b"}} << 90;
        // Eight characters end exactly at 80. A tab has to advance, so the stop already reached
        // does not count and "x" starts at 160.
        QTest::newRow("text ending on a stop goes to the next")
            << "abcdefgh\tx" << std::vector<TextRun>{{0, u"abcdefgh"}, {160, u"x"}} << 170;
        // The stops are 80 and then 160; the empty stretch between the tabs yields no run.
        QTest::newRow("two tabs") << "a\t\tb" << std::vector<TextRun>{{0, u"a"}, {160, u"b"}} << 170;
        // Nothing is drawn after the tab, so there is no second run, yet the line's width still
        // reaches the stop at 80.
        QTest::newRow("final tab") << "a\t" << std::vector<TextRun>{{0, u"a"}} << 80;
    }

    void tabStops() {
        QFETCH(QString, line);
        QFETCH(std::vector<TextRun>, runs);
        QFETCH(int, width);
        QCOMPARE(SplitAtTabStops(Utf16View(line), kMeasure), runs);
        QCOMPARE(LineWidth(Utf16View(line), kMeasure), width);
    }
};


// No application object is created: the made-up font does away with real fonts and a display.
QTEST_APPLESS_MAIN(ResultAreaLayoutTest)
#include "result_area_layout_test.moc"
