// How the window adapts to the display: the font height for the display's
// dots per inch, and the controls' rectangles for a font that measures other
// than 24 pixels.
#include "Unit1.h"

#include <QTest>

using roots::ui::ScaledControlRect;
using roots::ui::ScaledFontPixels;

class WindowScalingTest : public QObject {
    Q_OBJECT

private slots:
    void fontPixels_data() {
        QTest::addColumn<int>("dotsPerInch");
        QTest::addColumn<int>("pixels");
        QTest::newRow("designed") << 96 << 20;
        QTest::newRow("125 %") << 120 << 25;
        QTest::newRow("150 %") << 144 << 30;
        QTest::newRow("rounds up: 20.83") << 100 << 21;
        QTest::newRow("half rounds up: 22.5") << 108 << 23;
        QTest::newRow("rounds down: 19.17") << 92 << 19;
    }
    void fontPixels() {
        QFETCH(int, dotsPerInch);
        QFETCH(int, pixels);
        QCOMPARE(ScaledFontPixels(dotsPerInch), pixels);
    }

    void controlRect_data() {
        QTest::addColumn<QRect>("designed");
        QTest::addColumn<int>("measured");
        QTest::addColumn<QRect>("scaled");
        QTest::newRow("24 changes nothing") << QRect(88, 48, 21, 24) << 24 << QRect(88, 48, 21, 24);
        QTest::newRow("30: exact quarter") << QRect(88, 48, 21, 24) << 30 << QRect(110, 60, 26, 30);
        // The edges are scaled, not the size: 113 alone would give 141.25,
        // but the right edge 425 gives 531.25 -> 531, less 390.
        QTest::newRow("30: size from the edges") << QRect(312, 176, 113, 25) << 30 << QRect(390, 220, 141, 31);
        QTest::newRow("13") << QRect(48, 192, 249, 137) << 13 << QRect(26, 104, 135, 74);
        QTest::newRow("12: halves round up") << QRect(1, 3, 5, 7) << 12 << QRect(1, 2, 2, 3);
        QTest::newRow("23") << QRect(128, 48, 129, 32) << 23 << QRect(123, 46, 123, 31);
    }
    void controlRect() {
        QFETCH(QRect, designed);
        QFETCH(int, measured);
        QFETCH(QRect, scaled);
        QCOMPARE(ScaledControlRect(designed, measured), scaled);
    }
};

QTEST_APPLESS_MAIN(WindowScalingTest)
#include "window_scaling_test.moc"
