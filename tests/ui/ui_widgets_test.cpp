// The window's own pieces on a real display: the result area's drawing and
// repainting, and the click binding with its error guard.
#include "Unit1.h"
#include "solver/roots.h"
#include "ui/click_binding.h"
#include "ui/handler_guard.h"

#include "support/result_area_cases.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QImage>
#include <QPaintEvent>
#include <QPushButton>
#include <QTest>

#include <array>
#include <fstream>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Counts the paint events a widget gets and remembers the last one's rectangle.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;
    QRect lastRect;

protected:
    // Returning false passes the event on, so the widget still paints as usual while it is being
    // counted. The cast relies on the type check before it.
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++count;
            lastRect = static_cast<QPaintEvent*>(event)->rect();
        }
        return false;
    }
};

// The first rows of each stretch of rows holding ink (dark pixels).
std::vector<int> InkRunStarts(const QImage& image) {
    // With ink in rows 3 to 10 and 27 to 34 the result is {3, 27}. A stretch cut off by the lower
    // edge counts too, since only its start is recorded.
    std::vector<int> starts;
    bool previous = false;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x) ink = qGray(image.pixel(x, y)) < 128;
        if (ink && !previous) starts.push_back(y);
        previous = ink;
    }
    return starts;
}

// Goes column by column, so the first dark pixel met is the leftmost one; -1 means no ink at all.
int LeftmostInk(const QImage& image) {
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) < 128) return x;
        }
    }
    return -1;
}

// A form whose one button is bound, by the layout's rule, to a handler that
// fails halfway.
class FailingForm : public QWidget {
public:
    // The name is read up to its terminating zero, so it has to come from a literal or a
    // std::string. The property must be set before BindClickHandlers runs, because the name is
    // looked up there; an unknown one throws out of this constructor.
    explicit FailingForm(std::string_view handlerName) {
        button = new QPushButton(QStringLiteral("fail"), this);
        button->setGeometry(10, 10, 80, 30);
        button->setProperty(roots::ui::kClickHandlerProperty, QString::fromUtf8(handlerName.data()));
        resize(100, 50);
        roots::ui::BindClickHandlers<FailingForm>(this, kHandlers);
    }

    // With "0" as the first coefficient the calculation ends in a division by zero. SolveQuadratic
    // reports that in its outcome, and RaiseIfError turns it into the exception that leaves the
    // handler.
    void FailWithZeroDivide() {
        ++started;
        roots::RootValues values;
        roots::Outcome outcome = roots::SolveQuadratic(values, "0", "-5", "3", '.');
        roots::ui::RaiseIfError(outcome);
        ++finished;  // never reached: the error ends the handler here
    }
    // An exception that does not come from the calculation, to show that the guard displays the
    // text of other errors as well.
    void FailWithOtherError() {
        ++started;
        throw std::runtime_error("disk on fire");
    }

    QPushButton* button = nullptr;
    // started proves that a click reached the handler, finished that the error did not let it run
    // on.
    int started = 0;
    int finished = 0;

    // The names that the button's property may hold, each with its method; a handler missing here
    // cannot be bound.
    static constexpr std::array<roots::ui::ClickHandler<FailingForm>, 2> kHandlers = {{
        {"FailWithZeroDivide", &FailingForm::FailWithZeroDivide},
        {"FailWithOtherError", &FailingForm::FailWithOtherError},
    }};
};

std::vector<std::string> shownErrors;
// The process's resident memory, in kB.
long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// Copies the message, as the view need not outlast the call.
void RecordError(std::string_view message) { shownErrors.emplace_back(message); }

}  // namespace

class UiWidgetsTest : public QObject {
    Q_OBJECT

private:
    // Made by ShowForm in the tests that need the real window and destroyed in cleanup, which runs
    // after each test and data row, failed ones included, so no window leaks into the next.
    std::unique_ptr<TForm1> form;

    void ShowForm() {
        form = std::make_unique<TForm1>();
        form->show();
        // Grabs, paint counts and clicks below need a window that is really on the screen, and
        // show() alone does not wait for that.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

private slots:
    void cleanup() { form.reset(); }

    void resultLinesAreOneLineHeightApartAndClipped() {
        ShowForm();
        const QFontMetrics metrics(form->Label4->font());
        // The figures below rest on this height; with another font they would fail for a reason
        // that has nothing to do with the drawing.
        QCOMPARE(metrics.height(), 24);  // the designed line height
        // Eight lines need 8·24 = 192 pixels, more than the area's 137, so the text must be
        // clipped. A "0" has ink in each of its rows, so a line gives exactly one stretch; a
        // character with a gap, such as "=", would give two.
        form->Label4->setCaption(QStringLiteral("0\r0\r0\r0\r0\r0\r0\r0"));
        const QImage image = form->Label4->grab().toImage();
        QCOMPARE(image.size(), QSize(249, 137));

        // Five whole lines and the top 17 pixels of a sixth, which holds
        // the top of its "0"; the seventh starts below the area.
        const std::vector<int> starts = InkRunStarts(image);
        QCOMPARE(starts.size(), std::size_t{6});
        for (std::size_t i = 1; i < starts.size(); ++i) QCOMPARE(starts[i] - starts[i - 1], 24);
        // The first line begins at the top of the area, with no offset of a line or more.
        QVERIFY(starts.front() < 24);
        // LeftmostInk's -1 for an empty image would pass here too, but the six stretches found
        // above already prove that there is ink.
        QVERIFY(LeftmostInk(image) <= 2);  // left aligned at the area's edge
    }

    // The shared layout cases in the window's own font: the lines the area
    // draws, and ink in as many line heights as it has lines.
    void sharedLayoutCasesInTheWindowFont() {
        ShowForm();
        int checked = 0;
        for (const roots::testing::ResultAreaCase& entry : roots::testing::ReadResultAreaCases(ROOTS_RESULT_AREA_CASES)) {
            if (entry.measure != "window") continue;
            QCOMPARE(form->Label4->size(), QSize(entry.width, entry.height));
            form->Label4->setCaption(QString::fromStdU16String(entry.text));
            QStringList shown;
            for (const roots::form::ResultLine& line : form->Label4->ShownLines()) {
                shown << QString::fromStdU16String(line.text);
            }
            QStringList expected;
            for (const std::u16string& line : entry.lines) expected << QString::fromStdU16String(line);
            const QByteArray where = "result_area_cases.txt:" + QByteArray::number(entry.lineNumber) + ": shows \"" +
                                     shown.join(u'|').toUtf8() + "\"";
            QVERIFY2(shown == expected, where.constData());
            // Ink in exactly the first expected.size() bands of one line height.
            const QImage image = form->Label4->grab().toImage();
            std::set<int> bands;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (qGray(image.pixel(x, y)) < 128) bands.insert(y / 24);
                }
            }
            std::set<int> lines;
            for (int i = 0; i < static_cast<int>(expected.size()); ++i) lines.insert(i);
            QVERIFY2(bands == lines, where.constData());
            ++checked;
        }
        QVERIFY(checked > 0);
    }

    void drawingStaysInsideTheArea() {
        ShowForm();
        // In the form's coordinates, the same as those of the grabbed images.
        const QRect area = form->Label4->geometry();
        const QImage before = form->grab().toImage();
        QString flood;
        // Overflows both ways: forty "W" without a space cannot be wrapped and run past the right
        // edge, and twelve lines of 24 pixels need at least 288 of the 137 in height. The tabs
        // push text further right still.
        for (int line = 0; line < 12; ++line) flood += QString(40, u'W') + QStringLiteral(" WWW WWW\t\tW\r");
        form->Label4->setCaption(flood);
        const QImage after = form->grab().toImage();
        QCOMPARE(after.size(), before.size());

        int changedInside = 0;
        for (int y = 0; y < after.height(); ++y) {
            for (int x = 0; x < after.width(); ++x) {
                const bool changed = after.pixel(x, y) != before.pixel(x, y);
                if (!area.contains(x, y)) {
                    // One changed pixel beyond the area is enough to fail, and the message names
                    // its place.
                    QVERIFY2(!changed, qPrintable(QStringLiteral("pixel %1,%2 outside the area").arg(x).arg(y)));
                } else if (changed) {
                    ++changedInside;
                }
            }
        }
        // Without this, a caption that drew nothing would pass the test.
        QVERIFY(changedInside > 0);
    }

    void onlyADifferentCaptionRepaintsTheArea() {
        ShowForm();
        form->Label4->setCaption(QStringLiteral("x1= 1"));
        // Both counters start after the first caption is set, but its paint may still be pending,
        // so the wait below lets it through before the counts are reset.
        PaintCounter areaPaints(form->Label4);
        PaintCounter labelPaints(form->Label1);
        QTest::qWait(50);  // the first text's paint is done

        // The same text: nothing. Label1's repaint shows that paints did run.
        areaPaints.count = 0;
        labelPaints.count = 0;
        form->Label4->setCaption(QStringLiteral("x1= 1"));
        form->Label1->update();
        // A paint that does not come cannot be waited for. Label1's can, and waiting for it runs
        // the event loop, which would also have delivered a paint of the area.
        QTRY_VERIFY(labelPaints.count > 0);
        QCOMPARE(areaPaints.count, 0);

        // A different text: the whole area, once the event loop paints.
        form->Label4->setCaption(QStringLiteral("x1= 2"));
        // Still zero straight after the call: setCaption only schedules the repaint, and the wait
        // below lets it happen.
        QCOMPARE(areaPaints.count, 0);
        QTRY_VERIFY(areaPaints.count > 0);
        QCOMPARE(areaPaints.lastRect, form->Label4->rect());
    }

    void guardEndsTheHandlerAndShowsItsError_data() {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("message");
        QTest::newRow("error kind of the calculation") << "FailWithZeroDivide" << "Floating point division by zero";
        QTest::newRow("any other error") << "FailWithOtherError" << "disk on fire";
    }

    void guardEndsTheHandlerAndShowsItsError() {
        QFETCH(QString, handler);
        QFETCH(QString, message);
        roots::ui::SetErrorDisplay(&RecordError);
        // The list is shared and this function runs once per data row, so the previous row's
        // messages have to go first.
        shownErrors.clear();
        FailingForm failing(handler.toStdString());
        failing.show();
        QVERIFY(QTest::qWaitForWindowExposed(&failing));

        // The second click shows that the first error left the button, its binding and the event
        // loop working.
        for (int click = 1; click <= 2; ++click) {
            // Sent to the window and not to the button, so it finds its target by position as a
            // real click does: the button at 10,10 of size 80 by 30 has its centre at 49,24.
            QTest::mouseClick(failing.windowHandle(), Qt::LeftButton, {}, failing.button->geometry().center());
            QCOMPARE(failing.started, click);  // the event loop goes on
            QCOMPARE(shownErrors.size(), static_cast<std::size_t>(click));
            QCOMPARE(QString::fromStdString(shownErrors.back()), message);
        }
        QCOMPARE(failing.finished, 0);
        // The error ended inside the guard, so the button finished its own handling of the release
        // and is not stuck pressed.
        QVERIFY(!failing.button->isDown());
        // Takes the recorder out again, so later tests do not report into this list.
        roots::ui::SetErrorDisplay(nullptr);
    }

    void layoutNamingAnUnknownHandlerIsRefused() {
        // The refusal comes while the form is built, so a misspelt name shows up at once and not
        // at the first click.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, FailingForm("NoSuchHandler"));
    }

    // One undo step, as the classic edit control keeps: Undo puts back the
    // text before the last edit, Undo again brings the edit back, and a run
    // of typed characters is one edit. Steps: "type:xy", "paste:xy" (Ctrl+V),
    // "undo" (Ctrl+Z), "redo", "end", "home", "backspace",
    // "set:xy" (the program sets the text).
    void undoKeepsOneStep_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a typed run is one step") << QStringList{"type:25", "undo"} << "1";
        QTest::newRow("undo again redoes") << QStringList{"type:25", "undo", "undo"} << "25";
        QTest::newRow("only one step") << QStringList{"type:25", "home", "type:-", "undo", "undo", "undo"} << "25";
        QTest::newRow("typing after a move is a new step")
            << QStringList{"type:25", "home", "type:-", "undo"} << "25";
        QTest::newRow("a deletion") << QStringList{"end", "backspace", "undo"} << "1";
        QTest::newRow("a paste over the selection") << QStringList{"paste:123", "undo"} << "1";
        QTest::newRow("redo without an undo does nothing") << QStringList{"type:25", "redo"} << "25";
        QTest::newRow("redo takes back an undo") << QStringList{"type:25", "undo", "redo"} << "25";
        QTest::newRow("the program's text forgets the step") << QStringList{"type:25", "set:7", "undo"} << "7";
    }

    void undoKeepsOneStep() {
        QFETCH(QStringList, steps);
        QFETCH(QString, expected);
        ShowForm();
        roots::ui::CoefficientBox* box = form->Edit1;
        box->setFocus(Qt::TabFocusReason);
        box->selectAll();
        for (const QString& step : steps) {
            const QString argument = step.section(u':', 1);
            if (step.startsWith(u"type:")) {
                QTest::keyClicks(box, argument);
            } else if (step.startsWith(u"paste:")) {
                QGuiApplication::clipboard()->setText(argument);
                QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            } else if (step.startsWith(u"set:")) {
                box->setText(argument);
            } else if (step == u"undo") {
                QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
            } else if (step == u"redo") {
                QTest::keySequence(box, QKeySequence::Redo);  // Ctrl+Shift+Z or Ctrl+Y
            } else if (step == u"end" || step == u"home" || step == u"backspace") {
                QTest::keyClick(box, step == u"end" ? Qt::Key_End : step == u"home" ? Qt::Key_Home : Qt::Key_Backspace);
            } else {
                QFAIL(qPrintable(step));
            }
        }
        QCOMPARE(box->text(), expected);
    }

    // The context menu's Undo is the same step, and offered only when there is one.
    void contextMenuUndoesTheStep() {
        ShowForm();
        roots::ui::CoefficientBox* box = form->Edit2;
        box->setFocus(Qt::TabFocusReason);
        box->end(false);
        const auto undoInMenu = [box]() -> QAction* {
            QContextMenuEvent event(QContextMenuEvent::Keyboard, box->rect().center(), box->mapToGlobal(box->rect().center()));
            QApplication::sendEvent(box, &event);
            QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) return nullptr;
            QAction* first = menu->actions().value(0);
            return first != nullptr && first->text().endsWith(u"Ctrl+Z") ? first : nullptr;
        };
        QAction* undo = undoInMenu();
        QVERIFY(undo != nullptr);
        QVERIFY(!undo->isEnabled());
        QApplication::activePopupWidget()->close();

        QTest::keyClicks(box, QStringLiteral("-4"));
        undo = undoInMenu();
        QVERIFY(undo != nullptr);
        QVERIFY(undo->isEnabled());
        undo->trigger();
        QCOMPARE(box->text(), u"10");
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }

    // A long paste typed over, again and again, keeps memory where it was
    // after the first: the undo history does not grow with the texts.
    void longPastesTypedOverKeepMemoryFlat() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("resident memory under AddressSanitizer holds its quarantine of freed blocks, up to 256 MB");
#endif
        ShowForm();
        roots::ui::CoefficientBox* box = form->Edit1;
        box->setFocus(Qt::TabFocusReason);
        QGuiApplication::clipboard()->setText(QString(1'000'000, u'7'));
        const auto cycle = [box] {
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(box, Qt::Key_3);
            QCoreApplication::processEvents();
        };
        cycle();
        const long first = ResidentKilobytes();
        QList<long> curve{first};
        for (int i = 0; i < 10; ++i) {
            cycle();
            curve << ResidentKilobytes();
        }
        QCOMPARE(box->text(), u"3");
        QStringList shown;
        for (const long kilobytes : curve) shown << QString::number(kilobytes / 1024);
        // Each cycle would hold some 30 MB more if the history grew.
        QVERIFY2(curve.last() - first < first / 10, qPrintable(QStringLiteral("MB after each cycle: ") + shown.join(u' ')));
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(box->text().size(), 1'000'000);  // the one step still there
    }

    void theLayoutBindsBothButtons() {
        ShowForm();
        QCOMPARE(form->Button1->property(roots::ui::kClickHandlerProperty).toString(), u"proc007");
        QCOMPARE(form->Button2->property(roots::ui::kClickHandlerProperty).toString(), u"Button2Click");
        // The form's initial values are used as they stand; any text will do, since this checks
        // the binding and not the result.
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, form->Button1->geometry().center());
        QVERIFY(!form->Label4->caption().isEmpty());
        // This handler takes the window off the screen, but form still owns the object, so it can
        // be asked about its visibility afterwards.
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, form->Button2->geometry().center());
        QVERIFY(!form->isVisible());
    }
};

// Creates the application object that widgets need before the first test runs.
QTEST_MAIN(UiWidgetsTest)
#include "ui_widgets_test.moc"
