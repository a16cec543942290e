// The application's text rules: the title from the executable's path, and the
// error box's text for a UTF-8 message (the full stop rule itself is the
// core's, tested with ErrorDisplayText); and how much of the window icon's
// data fits in a request to the window system.
#include "app/application_title.h"
#include "app/error_display.h"
#include "app/window_icon.h"

#include <QByteArray>
#include <QTest>

#include <cstring>
#include <initializer_list>

using roots::app::ApplicationTitleFromPath;
using roots::app::ErrorBoxText;
using roots::app::IconPropertyPrefix;

namespace {

// Icon property data of square pictures with these sides, each pixel its
// index; `extra` bytes follow.
QByteArray PropertyData(std::initializer_list<quint32> sides, const QByteArray& extra = {}) {
    QByteArray data;
    const auto word = [&data](quint32 value) { data.append(reinterpret_cast<const char*>(&value), sizeof value); };
    for (const quint32 side : sides) {
        word(side);
        word(side);
        for (quint32 i = 0; i < side * side; ++i) word(i);
    }
    return data + extra;
}

}  // namespace

class AppRulesTest : public QObject {
    Q_OBJECT

private slots:
    void title_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("the program: the first character as it is") << "/usr/bin/roots" << "roots";
        QTest::newRow("upper case, extension") << "/opt/ROOTS.EXE" << "Roots";
        QTest::newRow("first character keeps its case") << "/home/u/calc.old.exe" << "calc";
        QTest::newRow("only the first dot counts") << "/a/Roots.tar.gz" << "Roots";
        // Looking for the dot before cutting off the directories would end this path at /home/j
        // and give the title j.
        QTest::newRow("dots in directories do not count") << "/home/j.doe/v1.2/Roots" << "Roots";
        QTest::newRow("mixed case") << "/x/rOOtS" << "roots";
        QTest::newRow("Cyrillic, lower-cased too") << "/x/КОРНИ.bin" << "Корни";
        // The first dot is the first character of the name, so nothing is left in front of it.
        QTest::newRow("leading dot: empty") << "/x/.roots" << "";
        QTest::newRow("no directory") << "ROOTS" << "Roots";
        QTest::newRow("digits and signs") << "/x/R2-D2_X" << "R2-d2_x";
        QTest::newRow("empty path") << "" << "";
        // U+1D400 takes two UTF-16 units in a QString. Both must come through unchanged, while the
        // B and C after them become lower case.
        QTest::newRow("a letter outside the BMP stays whole") << "/x/\U0001D400BC" << "\U0001D400bc";
    }
    void title() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(ApplicationTitleFromPath(path), title);
    }

    void fullStop_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("conversion message") << "'1,5' is not a valid floating point value"
                                            << "'1,5' is not a valid floating point value.";
        QTest::newRow("Cyrillic letter, decoded from UTF-8") << "Ошибка" << "Ошибка.";
        QTest::newRow("full stop: none added") << "Done." << "Done.";
        QTest::newRow("empty stays empty") << "" << "";
    }
    void fullStop() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        // toStdString gives UTF-8, the form in which the messages arrive.
        QCOMPARE(ErrorBoxText(message.toStdString()), shown);
    }

    // Whole pictures only, as many as fit: a request longer than the window
    // system takes would end the connection, a cut picture would be garbage.
    void iconPropertyPrefix_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<quint64>("maxWords");
        QTest::addColumn<QByteArray>("prefix");
        // Sides 1, 2, 3: pictures of 3, 6 and 11 words.
        const QByteArray all = PropertyData({1, 2, 3});
        QTest::newRow("room to spare") << all << quint64{1000} << all;
        QTest::newRow("exactly") << all << quint64{20} << all;
        QTest::newRow("one word short: the largest left out") << all << quint64{19} << PropertyData({1, 2});
        QTest::newRow("two pictures exactly") << all << quint64{9} << PropertyData({1, 2});
        QTest::newRow("the first picture only") << all << quint64{8} << PropertyData({1});
        QTest::newRow("none fits") << all << quint64{2} << QByteArray();
        QTest::newRow("no room") << all << quint64{0} << QByteArray();
        QTest::newRow("no data") << QByteArray() << quint64{100} << QByteArray();
        QTest::newRow("a stray word after the last picture") << PropertyData({1, 2}, QByteArray(4, '\0'))
                                                             << quint64{100} << PropertyData({1, 2});
        QTest::newRow("a picture cut short") << PropertyData({1, 2}).chopped(4) << quint64{100}
                                             << PropertyData({1});
        const QByteArray huge = PropertyData({1}, QByteArray::fromHex("ffffffffffffffff") + QByteArray(16, '\1'));
        QTest::newRow("a size beyond the data, even multiplied out") << huge << ~quint64{0} << PropertyData({1});
        QTest::newRow("an empty picture ends the data") << PropertyData({1, 0, 2}) << quint64{100}
                                                        << PropertyData({1});
    }
    void iconPropertyPrefix() {
        QFETCH(QByteArray, data);
        QFETCH(quint64, maxWords);
        QFETCH(QByteArray, prefix);
        const QByteArrayView taken = IconPropertyPrefix(data, maxWords);
        QCOMPARE(taken.toByteArray(), prefix);
        QVERIFY(taken.isEmpty() || taken.data() == data.constData());  // sent from where it lies
    }
};

QTEST_APPLESS_MAIN(AppRulesTest)
#include "app_rules_test.moc"
