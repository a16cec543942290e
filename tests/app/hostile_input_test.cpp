// Hostile input at the window, on a real X server: texts a user can paste
// but no one should type, a megabyte in one box, and a long run of
// calculations through every way a calculation can end. The promise checked:
// every bad text is reported quoting the box exactly (one too long for any
// screen by its two ends), nothing hangs, and after any error the window, the
// arithmetic mode and the stored values are exactly as a calculation that
// stops at its failing step leaves them.
//
// What reaches the conversion from the clipboard: Qt decodes "text/plain" as
// UTF-8 and puts U+FFFD in place of every byte sequence that is not UTF-8,
// so the box holds the replacement characters, the conversion reads their
// UTF-8 form (never a digit or a blank, so the text is rejected) and the
// error box quotes the box as it reads. Half of a surrogate pair cannot get
// into a box from the keyboard, the clipboard or by editing (checked below);
// only a program that sets the text could put one there.
#include "Unit1.h"
#include "app/application_title.h"
#include "app/error_display.h"
#include "app/roots_application.h"
#include "numtext/regional_settings.h"
#include "solver/arithmetic_mode.h"
#include "window_driver.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>

namespace {

using roots::test::AnswerErrorBox;
using roots::test::ErrorBoxSeen;
using roots::test::ShownInTheBox;

const QString kInitialResult =
    QStringLiteral("Дискриминант равен 88\rx1= -0.3096\rx2= -9.69041575982343");
const QString kNoRoots =
    QStringLiteral("Для данных начальных значений не возможно найти квадратные корни.");
const QString kInvalidOp = QStringLiteral("Invalid floating point operation.");
const QString kZeroDivide = QStringLiteral("Floating point division by zero.");
const QString kOverflow = QStringLiteral("Floating point overflow.");

constexpr qsizetype kMebibyte = 1024 * 1024;

QString ConversionMessage(const QString& text) {
    return u'\'' + text + QStringLiteral("' is not a valid floating point value.");
}

// Bit for bit, so that -0 and +0 differ.
bool SameDouble(double x, double y) { return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y); }

QString DescribeValues(const roots::RootValues& v) {
    return QStringLiteral("a=%1 b=%2 c=%3 x1=%4 x2=%5")
        .arg(v.a, 0, 'g', 17)
        .arg(v.b, 0, 'g', 17)
        .arg(v.c, 0, 'g', 17)
        .arg(v.x1, 0, 'g', 17)
        .arg(v.x2, 0, 'g', 17);
}

// A value a calculation leaves in x1 or x2: the one before it (nothing
// stored), an exact double, or, for the intermediate values of the
// four-decimal rounding, a double near a given one.
struct StoredValue {
    enum class Kind { kKept, kExactly, kNear } kind = Kind::kKept;
    double value = 0;

    static StoredValue Kept() { return {}; }
    static StoredValue Exactly(double v) { return {Kind::kExactly, v}; }
    static StoredValue Near(double v) { return {Kind::kNear, v}; }

    bool Matches(double stored, double before) const {
        switch (kind) {
            case Kind::kKept: return SameDouble(stored, before);
            case Kind::kExactly: return SameDouble(stored, value);
            case Kind::kNear: return !SameDouble(stored, before) && std::fabs(stored / value - 1) < 1e-12;
        }
        return false;
    }
};

// One calculation of the long run and how it must end.
struct Case {
    const char* name;
    const char* a;
    const char* b;
    const char* c;
    QString shown;      // the result area's new text, or the error box's text
    bool error;         // shown is the error box's text; the result area keeps its text
    int coefficients;   // how many of a, b, c get stored (each is its box's number)
    StoredValue x1;
    StoredValue x2;
};

// Times a click: from the moment it fires (the button released) to the
// moment the error box is shown, before anything is painted. Left out is
// Qt's own work for a box holding a megabyte: every repaint of it lays the
// whole line out again (some 200 ms here), as does the paste.
class BoxShownClock : public QObject {
public:
    explicit BoxShownClock(QAbstractButton* button) {
        connect(button, &QAbstractButton::released, this, [this] { clock_.start(); });
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~BoxShownClock() override { QCoreApplication::instance()->removeEventFilter(this); }
    BoxShownClock(const BoxShownClock&) = delete;
    BoxShownClock& operator=(const BoxShownClock&) = delete;

    qint64 ShownAfter() const { return shownAfter_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && shownAfter_ < 0 && clock_.isValid() &&
            qobject_cast<QMessageBox*>(watched) != nullptr) {
            shownAfter_ = clock_.elapsed();
        }
        return false;
    }

private:
    QElapsedTimer clock_;
    qint64 shownAfter_ = -1;
};

// The double nearest to a coefficient text, read independently of the
// locale. The conversion is not correctly rounded in general, but for the
// texts of the long run the double it stores is this nearest one.
double Number(const char* text) { return QByteArray(text).toDouble(); }

}  // namespace

class HostileInputTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;

    void Click(const QWidget* control) { roots::test::Click(*form, control); }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { roots::test::Press(*form, key, modifiers); }

    void SetTexts(const QString& a, const QString& b, const QString& c) { roots::test::SetTexts(*form, a, b, c); }

    // As a user replaces a box's text with the clipboard's: click into the
    // box, select all, paste.
    void PasteInto(QLineEdit* box) {
        Click(box);
        Press(Qt::Key_A, Qt::ControlModifier);
        Press(Qt::Key_V, Qt::ControlModifier);
    }

    QLineEdit* Box(const QString& name) const { return form->findChild<QLineEdit*>(name); }

    void ShowNoRoots() {
        SetTexts(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"));
        Click(form->Button1);
        QCOMPARE(form->Label4->caption(), kNoRoots);
    }

    static void VerifyArithmeticModeIntact() {
        QCOMPARE(roots::ControlWord(), roots::kArithmeticModeControlWord);
        QCOMPARE(roots::Status() & roots::kReportedConditions, 0u);
    }

private slots:
    void init() {
        roots::SetDecimalSeparator('.');
        Values = {};
        form = std::make_unique<TForm1>();
        roots::app::RootsApplication::ShowMainWindow(*form);
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    void cleanup() {
        form.reset();
        QGuiApplication::clipboard()->clear();
    }

    void megabytePaste_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("rejected");

        QString digits(kMebibyte, u'0');
        for (qsizetype i = 0; i < digits.size(); ++i) digits[i] = QChar(static_cast<char16_t>(u'1' + i % 9));
        // Every digit is read before the value overflows the extended range.
        QTest::newRow("digits throughout, Edit2: the digits overflow") << "Edit2" << digits << true;
        QTest::newRow("a letter after a megabyte of blanks, Edit1")
            << "Edit1" << QString(kMebibyte - 1, u' ') + u'x' << true;
        QTest::newRow("a number between half a megabyte of blanks each side, Edit3: accepted")
            << "Edit3" << QString(kMebibyte / 2, u' ') + u'3' + QString(kMebibyte / 2 - 1, u' ') << false;
    }

    void megabytePaste() {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(bool, rejected);
        QCOMPARE(text.size(), kMebibyte);
        ShowNoRoots();
        SetTexts(QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("3"));
        QLineEdit* target = Box(box);
        const QString good = target->text();

        QGuiApplication::clipboard()->setText(text);
        PasteInto(target);
        QVERIFY(target->text() == text);

        ErrorBoxSeen seen;
        const auto watcher = AnswerErrorBox(seen);
        const BoxShownClock sinceClick(form->Button1);
        Click(form->Button1);

        if (rejected) {
            QVERIFY(seen.shown);
            // A bound that only a hang or a step slower than linear breaks
            // (wrapping a megabyte-long word at word boundaries took 90 s):
            // the conversion and the box take about half a second here
            // unoptimised. How fast it is, bench/ui/error_box_bench measures.
            QVERIFY2(sinceClick.ShownAfter() >= 0 && sinceClick.ShownAfter() < 10000,
                     qPrintable(QStringLiteral("the box came after %1 ms").arg(sinceClick.ShownAfter())));
            // The box holds the whole message, which quotes the whole text,
            // in a view that scrolls, on the screen.
            const QString expected = ConversionMessage(text);
            QVERIFY(seen.text == expected);
            QVERIFY(seen.viewText == ShownInTheBox(expected));
            QVERIFY(seen.viewScrolls);
            QVERIFY(seen.fitsTheScreen);
            QCOMPARE(form->Label4->caption(), kNoRoots);
            QVERIFY(target->text() == text);  // the box keeps what the user left there
        } else {
            QVERIFY(!seen.shown);
            QCOMPARE(form->Label4->caption(), kInitialResult);
            ShowNoRoots();
        }

        // Still usable: the box takes a good text again, typed over its
        // selection, and the calculation works.
        SetTexts(QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("3"));
        target->setText(text);
        Click(target);
        Press(Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(target, good);
        QCOMPARE(target->text(), good);
        Click(form->Button1);
        QCOMPARE(form->Label4->caption(), kInitialResult);
        QCOMPARE(QApplication::focusWidget(), form->Button1);
        VerifyArithmeticModeIntact();
    }

    void pastedHostileText_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QByteArray>("clipboard");  // "text/plain", as another program offers it
        QTest::addColumn<QString>("held");          // what the box then holds

        // Control characters: none is a blank, each is quoted as it is.
        QTest::newRow("tab between digits") << "Edit1" << QByteArray("1\t5") << QStringLiteral("1\t5");
        QTest::newRow("tab before the number") << "Edit2" << QByteArray("\t7") << QStringLiteral("\t7");
        QTest::newRow("line feed after the number") << "Edit3" << QByteArray("2\n") << QStringLiteral("2\n");
        QTest::newRow("carriage return, line feed inside") << "Edit1" << QByteArray("1\r\n2") << QStringLiteral("1\r\n2");
        QTest::newRow("NUL inside") << "Edit2" << QByteArray("1\0" "2", 3) << QStringLiteral("1") + QChar(0) + u'2';
        QTest::newRow("terminal escape sequence") << "Edit3" << QByteArray("\x1b[2J5") << QStringLiteral("\x1b[2J5");
        QTest::newRow("DEL after the number") << "Edit1" << QByteArray("4\x7f") << QStringLiteral("4\x7f");
        QTest::newRow("C1 control NEL") << "Edit2" << QByteArray("1\xc2\x85") << QStringLiteral("1\u0085");
        QTest::newRow("bell and backspace") << "Edit3" << QByteArray("\a1\b") << QStringLiteral("\a1\b");

        // Letters and digits of other scripts: only 0 to 9, E and e count.
        QTest::newRow("Cyrillic е as the exponent letter") << "Edit1" << QByteArray("1\xd0\xb5" "3") << QStringLiteral("1е3");
        QTest::newRow("Cyrillic word") << "Edit2" << QByteArray("\xd0\xb4\xd0\xb2\xd0\xb0") << QStringLiteral("два");
        QTest::newRow("fullwidth digits") << "Edit3" << QByteArray("\xef\xbc\x91\xef\xbc\x92") << QStringLiteral("１２");
        QTest::newRow("Arabic-Indic digit") << "Edit1" << QByteArray("\xd9\xa3") << QStringLiteral("٣");
        QTest::newRow("no-break space before the number") << "Edit2" << QByteArray("\xc2\xa0" "1") << QStringLiteral("\u00a01");
        QTest::newRow("combining accent on a digit") << "Edit3" << QByteArray("1\xcc\x81") << QStringLiteral("1\u0301");
        QTest::newRow("right-to-left override") << "Edit1" << QByteArray("\xe2\x80\xae" "12") << QStringLiteral("\u202e12");
        QTest::newRow("character beyond 16 bits") << "Edit2" << QByteArray("1\xf0\x9f\x98\x80") << QStringLiteral("1😀");

        // Bytes that are not UTF-8 arrive as U+FFFD, one for each bad byte.
        QTest::newRow("byte FF after a digit") << "Edit3" << QByteArray("1\xff") << QStringLiteral("1\ufffd");
        QTest::newRow("sequence cut short") << "Edit1" << QByteArray("1\xd0") << QStringLiteral("1\ufffd");
        // Decoding an overlong form would turn it into the digit 1.
        QTest::newRow("overlong form of the digit 1") << "Edit2" << QByteArray("\xc0\xb1") << QStringLiteral("\ufffd\ufffd");
        QTest::newRow("encoded surrogate") << "Edit3" << QByteArray("\xed\xa0\x80" "1") << QStringLiteral("\ufffd\ufffd\ufffd1");
        QTest::newRow("Windows-1251 bytes of 'один'")
            << "Edit1" << QByteArray("\xee\xe4\xe8\xed") << QStringLiteral("\ufffd\ufffd\ufffd\ufffd");
    }

    void pastedHostileText() {
        QFETCH(QString, box);
        QFETCH(QByteArray, clipboard);
        QFETCH(QString, held);
        ShowNoRoots();  // a = b = c = 1; x1, x2 untouched
        const roots::RootValues before = Values;
        SetTexts(QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"));

        auto* offer = new QMimeData;
        offer->setData(QStringLiteral("text/plain"), clipboard);
        QGuiApplication::clipboard()->setMimeData(offer);
        QLineEdit* target = Box(box);
        PasteInto(target);
        QCOMPARE(target->text(), held);

        ErrorBoxSeen seen;
        const auto watcher = AnswerErrorBox(seen);
        Click(form->Button1);
        QVERIFY(seen.shown);
        QCOMPARE(seen.text, ConversionMessage(held));
        QCOMPARE(target->text(), held);
        QCOMPARE(form->Label4->caption(), kNoRoots);

        // Only the boxes before the bad one are stored.
        const int stored = box == u"Edit1" ? 0 : box == u"Edit2" ? 1 : 2;
        QVERIFY(SameDouble(Values.a, stored >= 1 ? 5.0 : before.a));
        QVERIFY(SameDouble(Values.b, stored >= 2 ? 6.0 : before.b));
        QVERIFY(SameDouble(Values.c, before.c));
        QVERIFY(SameDouble(Values.x1, before.x1));
        QVERIFY(SameDouble(Values.x2, before.x2));
        VerifyArithmeticModeIntact();
    }

    // A box's text is UTF-16; a character beyond 16 bits is a surrogate pair,
    // and no editing key leaves half of one behind (a lone surrogate has no
    // UTF-8 form for the conversion to read or the box to quote).
    void editingKeepsCharactersWhole_data() {
        QTest::addColumn<QList<int>>("keys");  // after pasting "1😀😀2", cursor at the end
        QTest::addColumn<QString>("held");
        QTest::newRow("Backspace twice") << QList<int>{Qt::Key_Backspace, Qt::Key_Backspace} << QStringLiteral("1😀");
        QTest::newRow("Left twice, Delete") << QList<int>{Qt::Key_Left, Qt::Key_Left, Qt::Key_Delete}
                                            << QStringLiteral("1😀2");
        QTest::newRow("Left twice, Backspace") << QList<int>{Qt::Key_Left, Qt::Key_Left, Qt::Key_Backspace}
                                               << QStringLiteral("1😀2");
        QTest::newRow("Home, Right twice, Delete")
            << QList<int>{Qt::Key_Home, Qt::Key_Right, Qt::Key_Right, Qt::Key_Delete} << QStringLiteral("1😀2");
    }

    void editingKeepsCharactersWhole() {
        QFETCH(QList<int>, keys);
        QFETCH(QString, held);
        QGuiApplication::clipboard()->setText(QStringLiteral("1😀😀2"));
        PasteInto(form->Edit2);
        for (const int key : keys) Press(static_cast<Qt::Key>(key));
        QCOMPARE(form->Edit2->text(), held);

        ErrorBoxSeen seen;
        const auto watcher = AnswerErrorBox(seen);
        Click(form->Button1);
        QVERIFY(seen.shown);
        QCOMPARE(seen.text, ConversionMessage(held));
    }

    void thousandCalculations() {
        using SV = StoredValue;
        // Results and failing steps as the calculation defines them for these
        // coefficients; after a failure only the values before the failing
        // step are new.
        const std::array successes = {
            Case{"worked example", "1", "10", "3", kInitialResult, false, 3, SV::Exactly(-0.3096),
                 SV::Exactly(-9.6904157598234288)},
            Case{"negative a", "-1", "-10", "-3",
                 QStringLiteral("Дискриминант равен 88\rx1= -9.6904\rx2= -0.30958424017657"), false, 3,
                 SV::Exactly(-9.6904), SV::Near(-0.30958424017657044)},
            Case{"tie to even", "1", "-0.00025", "0",
                 QStringLiteral("Дискриминант равен 6.25E-8\rx1= 0.0002\rx2= 5.42630481834786E-21"), false, 3,
                 SV::Exactly(0.0002), SV::Near(5.42630481834786E-21)},
            Case{"double root", "1", "2", "1", QStringLiteral("Дискриминант равен 0\rx1= -1\rx2= -1"), false, 3,
                 SV::Exactly(-1), SV::Exactly(-1)},
            Case{"d stored as -0", "1e-200", "0", "1e-200", QStringLiteral("Дискриминант равен 0\rx1= 0\rx2= 0"),
                 false, 3, SV::Exactly(0.0), SV::Exactly(0.0)},
        };
        const std::array failures = {
            Case{"not a number in Edit1", "x", "1", "1", ConversionMessage(QStringLiteral("x")), true, 0, SV::Kept(),
                 SV::Kept()},
            Case{"comma in Edit3", "2", "3", "1,5", ConversionMessage(QStringLiteral("1,5")), true, 2, SV::Kept(),
                 SV::Kept()},
            Case{"no roots", "1", "1", "1", kNoRoots, false, 3, SV::Kept(), SV::Kept()},
            Case{"0/0", "0", "5", "3", kInvalidOp, true, 3, SV::Kept(), SV::Kept()},
            Case{"a = 0, b = -5", "0", "-5", "3", kZeroDivide, true, 3, SV::Kept(), SV::Kept()},
            Case{"b beyond a double", "1", "1e309", "1", kOverflow, true, 1, SV::Kept(), SV::Kept()},
            Case{"d beyond a double", "1", "1.35e154", "0", kOverflow, true, 3, SV::Kept(), SV::Kept()},
            Case{"no roots, d = -20", "1", "10", "30", kNoRoots, false, 3, SV::Kept(), SV::Kept()},
            Case{"a = 0, b = 0.1", "0", "0.1", "3", kZeroDivide, true, 3, SV::Kept(), SV::Kept()},
            Case{"first root beyond a double", "1e-300", "-1e10", "1", kOverflow, true, 3, SV::Kept(), SV::Kept()},
            Case{"scaled first root beyond a double", "1e-295", "-1e10", "1", kOverflow, true, 3, SV::Near(1e305),
                 SV::Kept()},
            Case{"scaled first root beyond 64 bits", "1", "-1e15", "0", kInvalidOp, true, 3, SV::Exactly(1e19),
                 SV::Kept()},
            Case{"scaled first root far beyond 64 bits", "1e-290", "-1e10", "1", kInvalidOp, true, 3,
                 SV::Near(1e304), SV::Kept()},
            Case{"second root beyond a double", "1e-300", "1e10", "1", kOverflow, true, 3, SV::Exactly(0.0),
                 SV::Kept()},
        };

        std::optional<QString> lastGood;
        for (int i = 0; i < 1000; ++i) {
            // Every other calculation succeeds; those between go through the
            // failures and the no-roots message in turn.
            const Case& step = i % 2 == 0 ? successes[static_cast<std::size_t>(i / 2) % successes.size()]
                                          : failures[static_cast<std::size_t>(i / 2) % failures.size()];
            const QString where = QStringLiteral("calculation %1 (%2)").arg(i).arg(QString::fromLatin1(step.name));
            const roots::RootValues before = Values;
            const QString captionBefore = form->Label4->caption();
            SetTexts(QString::fromLatin1(step.a), QString::fromLatin1(step.b), QString::fromLatin1(step.c));

            ErrorBoxSeen seen;
            const auto watcher = AnswerErrorBox(seen);
            Click(form->Button1);

            QVERIFY2(seen.shown == step.error, qPrintable(where + QStringLiteral(": box shown: %1").arg(seen.shown)));
            if (step.error) {
                QVERIFY2(seen.text == step.shown, qPrintable(where + QStringLiteral(": box says ") + seen.text));
                QVERIFY2(form->Label4->caption() == captionBefore, qPrintable(where + QStringLiteral(": result area changed")));
            } else {
                QVERIFY2(form->Label4->caption() == step.shown,
                         qPrintable(where + QStringLiteral(": result area shows ") + form->Label4->caption()));
                lastGood = step.shown;
            }

            const double a = step.coefficients >= 1 ? Number(step.a) : before.a;
            const double b = step.coefficients >= 2 ? Number(step.b) : before.b;
            const double c = step.coefficients >= 3 ? Number(step.c) : before.c;
            const bool valuesAsDefined = SameDouble(Values.a, a) && SameDouble(Values.b, b) && SameDouble(Values.c, c) &&
                                         step.x1.Matches(Values.x1, before.x1) && step.x2.Matches(Values.x2, before.x2);
            QVERIFY2(valuesAsDefined,
                     qPrintable(where + QStringLiteral(": values ") + DescribeValues(Values) + QStringLiteral(", before ") + DescribeValues(before)));

            QVERIFY2(roots::ControlWord() == roots::kArithmeticModeControlWord,
                     qPrintable(where + QStringLiteral(": control word %1").arg(roots::ControlWord(), 0, 16)));
            QVERIFY2((roots::Status() & roots::kReportedConditions) == 0,
                     qPrintable(where + QStringLiteral(": status %1").arg(roots::Status(), 0, 16)));
        }

        // The last good result stays after the failures that followed it, and
        // a calculation after them all comes out exactly.
        QVERIFY(lastGood.has_value());
        QCOMPARE(form->Label4->caption(), *lastGood);
        SetTexts(QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("3"));
        Click(form->Button1);
        QCOMPARE(form->Label4->caption(), kInitialResult);
        QVERIFY(SameDouble(Values.x1, -0.3096));
        VerifyArithmeticModeIntact();
    }
};

int main(int argc, char* argv[]) {
    roots::FloatingPointSetup();
    roots::app::RootsApplication application(
        argc, argv, roots::app::ApplicationTitleFromPath(roots::app::ExecutablePath()));
    HostileInputTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "hostile_input_test.moc"
