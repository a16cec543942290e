// The application's text rules: the title from the executable's path, and the
// error box's text for a UTF-8 message (the full stop rule itself is the
// core's, tested with ErrorDisplayText).
#include "app/application_title.h"
#include "app/error_display.h"

#include <QTest>

using roots::app::ApplicationTitleFromPath;
using roots::app::ErrorBoxText;

// Checks both rules from tables: QTest runs each test slot once for every row that the slot of the
// same name ending in _data adds, and QFETCH reads that row's columns by name. A new case
// therefore needs only a new row.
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
};

QTEST_APPLESS_MAIN(AppRulesTest)
#include "app_rules_test.moc"
