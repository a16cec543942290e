// The main window driven as a user would: keys and clicks through the
// window system's input path (QTest on the QWindow, so modality and focus
// rules apply), on a real X server, inside the program's application object.
//
// The executable is named ROOTS-WINDOW.test, so the application title, and
// with it every error box title, must be "Roots-window".
#include "Unit1.h"
#include "app/application_title.h"
#include "app/roots_application.h"
#include "numtext/regional_settings.h"
#include "solver/arithmetic_mode.h"
#include "form/result_area_layout.h"
#include "window_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAction>
#include <QClipboard>
#include <QList>
#include <QMenu>
#include <QRegularExpression>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

namespace {

const QString kTitle = QStringLiteral("Roots-window");
// The discriminant for the form's starting texts 1, 10 and 3 is 10*10 - 4*1*3 = 88. x1 = (-10 +
// 9.3808) / 2 is shown rounded to four places, x2 = (-10 - 9.3808) / 2 with many more digits. The
// lines are separated by a bare carriage return, which the comparisons need exactly.
const QString kInitialResult =
    QStringLiteral("Дискриминант равен 88\rx1= -0.3096\rx2= -9.69041575982343");
const QString kNoRoots =
    QStringLiteral("Для данных начальных значений не возможно найти квадратные корни.");

xcb_connection_t* X11Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;  // callers skip without X11
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

// What a window manager sends when the user closes a window (close box,
// Alt+F4, the taskbar's Close): WM_DELETE_WINDOW, through the X server.
void SendWindowManagerClose(QWidget* window) {
    xcb_connection_t* connection = X11Connection();
    QVERIFY(connection != nullptr);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window->winId());
    message.type = Atom(connection, "WM_PROTOCOLS");
    message.data.data32[0] = Atom(connection, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

// A shown window's icon property (_NET_WM_ICON) as the X server keeps it.
// (Not through winId(), which on a dialog makes native windows of its parent's controls.)
QByteArray IconProperty(const QWidget& window) {
    xcb_connection_t* connection = X11Connection();
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, static_cast<xcb_window_t>(window.internalWinId()), Atom(connection, "_NET_WM_ICON"),
                         XCB_ATOM_CARDINAL, 0, 1U << 24);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    QByteArray data;
    if (reply != nullptr && reply->format == 32) {
        data = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    }
    std::free(reply);
    return data;
}

// The sides of the square pictures in icon property data, in order; -1 for
// data that is not whole pictures of squares.
QList<int> IconSides(const QByteArray& data) {
    QList<int> sides;
    for (qsizetype at = 0; at < data.size();) {
        quint32 size[2] = {};
        if (data.size() - at < 8) return {-1};
        std::memcpy(size, data.constData() + at, sizeof size);
        const quint64 bytes = quint64{4} * size[0] * size[1];
        if (size[0] != size[1] || quint64(data.size() - at - 8) < bytes) return {-1};
        sides.append(static_cast<int>(size[0]));
        at += 8 + static_cast<qsizetype>(bytes);
    }
    return sides;
}

// Every size the desktop shows the program's icon at, smallest first.
const QList<int> kIconSides = {16, 24, 32, 48, 64, 128, 256};

}  // namespace

// Skips the test function, from its own frame, where the platform lacks it.
#define REQUIRE_ACTIVATION() \
    if (!canActivate) QSKIP("the platform does not let the program activate its window: no keyboard focus")
// Both macros read members of WindowTest, so they work in its test functions only. Each expands to
// an if without braces: an else written after one would bind to the macro's own if.
#define REQUIRE_X11() \
    if (!x11) QSKIP("placing the window and the window manager's close message need X11")

class WindowTest : public QObject {
    Q_OBJECT

private:
    // Owned here, created in init and destroyed in cleanup, so it is valid throughout a test
    // function.
    std::unique_ptr<TForm1> form;
    // What the platform lets a program do: Wayland lets no client place
    // its windows nor activate one (the compositor decides), and has no
    // WM_DELETE_WINDOW. Found out on the first window, not assumed.
    bool canActivate = true;
    // Set by the first init. Later rows reuse the finding, so a platform without activation costs
    // the waiting time once and not once per row.
    bool activationTried = false;
    bool x11 = false;


    // This and the two wrappers like it hide the helpers of the same name, so the call inside must
    // stay fully qualified.
    void Click(const QWidget* control) { roots::test::Click(*form, control); }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { roots::test::Press(*form, key, modifiers); }

    void SetTexts(const QString& a, const QString& b, const QString& c) { roots::test::SetTexts(*form, a, b, c); }

    // Moves the focus with Tab from Edit1, as a user would.
    void TabTo(QWidget* control) {
        // A fixed starting point makes the number of Tab presses independent of where the focus
        // was before.
        form->Edit1->setFocus(Qt::OtherFocusReason);
        // The tab cycle has five controls, so five presses lead back to Edit1. The limit turns an
        // unreachable control into a failed comparison instead of an endless loop; Edit1 itself
        // needs no press.
        for (int i = 0; i < 5 && QApplication::focusWidget() != control; ++i) Press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), control);
    }

private slots:
    // A failure in here keeps the test function of that row from running. The separator and the
    // global Values are reset before the form is built, so a row that changed them, even one that
    // failed midway, leaves nothing for the next.
    void init() {
        roots::SetDecimalSeparator('.');
        Values = {};
        form = std::make_unique<TForm1>();
        // Constructing the form must also set the global Form1 to it.
        QCOMPARE(Form1, form.get());
        roots::app::RootsApplication::ShowMainWindow(*form);
        x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>() != nullptr;
        // Clicks are sent to the native window, so the row must not go on before that window is on
        // the screen.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        if (!activationTried) {
            activationTried = true;
            // Both conditions count: the window reports itself active, and the application agrees
            // that it is the active one. If either fails, the tests that need the keyboard focus
            // are skipped.
            canActivate = QTest::qWaitForWindowActive(form.get()) && QApplication::activeWindow() == form.get();
            // On X11 activation is expected to work, so its absence is a failure there and not a
            // reason to skip.
            if (x11) QVERIFY(canActivate);
        } else if (canActivate) {
            QVERIFY(QTest::qWaitForWindowActive(form.get()));
        }
    }

    // Destroying the form here, and not when the next one replaces it, means two forms never exist
    // at the same time.
    void cleanup() { form.reset(); }

    void initialState() {
        QCOMPARE(form->windowTitle(), QStringLiteral("Расчет корней квадратного уравнения"));
        if (x11) QCOMPARE(form->frameGeometry(), QRect(297, 143, 502, 379));  // no window manager: no frame
        QCOMPARE(form->Label1->text(), u"a=");
        QCOMPARE(form->Label2->text(), u"b=");
        QCOMPARE(form->Label3->text(), u"c=");
        QCOMPARE(form->Edit1->text(), u"1");
        QCOMPARE(form->Edit2->text(), u"10");
        QCOMPARE(form->Edit3->text(), u"3");
        QCOMPARE(form->Button1->text(), u"Рассчитать");
        QCOMPARE(form->Button2->text(), u"Завершить");
        QVERIFY(form->Label4->caption().isEmpty());
        QCOMPARE(form->font().pixelSize(), 20);
        QCOMPARE(form->Edit1->maxLength(), std::numeric_limits<int>::max());
        REQUIRE_ACTIVATION();

        // Focus in Edit1 with its text selected: typing replaces it.
        QCOMPARE(QApplication::focusWidget(), form->Edit1);
        QCOMPARE(form->Edit1->selectedText(), u"1");
        // Without the selection the digits would join the old text, giving 125 or 251 instead of
        // 25.
        QTest::keyClicks(form->Edit1, QStringLiteral("25"));
        QCOMPARE(form->Edit1->text(), u"25");
    }

    void controlsAtTheirDesignedPlaces_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("Label4") << "Label4" << QRect(48, 192, 249, 137);
        QTest::newRow("Edit1") << "Edit1" << QRect(128, 48, 129, 32);
        QTest::newRow("Edit2") << "Edit2" << QRect(128, 88, 129, 32);
        QTest::newRow("Edit3") << "Edit3" << QRect(128, 128, 129, 32);
        QTest::newRow("Button1") << "Button1" << QRect(312, 176, 113, 25);
        QTest::newRow("Button2") << "Button2" << QRect(312, 216, 113, 25);
        // The caption labels are sized to their text; their corner stays.
        QTest::newRow("Label1") << "Label1" << QRect(88, 48, 0, 24);
        // A width of 0 is a marker, not a size: the test then compares position and height and
        // leaves the width to the font.
        QTest::newRow("Label2") << "Label2" << QRect(88, 88, 0, 24);
        QTest::newRow("Label3") << "Label3" << QRect(88, 128, 0, 24);
    }

    void controlsAtTheirDesignedPlaces() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        // The designed sizes hold for a font 24 pixels high; with another height the captions
        // would differ for reasons that have nothing to do with the layout.
        if (QFontMetrics(form->font()).height() != 24) QSKIP("this display's font is scaled");
        const auto* control = form->findChild<QWidget*>(name);
        QVERIFY(control != nullptr);
        if (geometry.width() == 0) {
            QCOMPARE(control->pos(), geometry.topLeft());
            QCOMPARE(control->height(), geometry.height());
            QVERIFY(control->geometry().right() < form->Edit1->x());  // clear of its box
        } else {
            QCOMPARE(control->geometry(), geometry);
        }
    }

    void calculation_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("c");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("drawnLines");  // 0: several
        QTest::newRow("initial texts") << "1" << "10" << "3" << kInitialResult << 3;
        // Dividing by 2a = -2 turns the order round: x1 = (10 + 9.3808) / -2 = -9.6904 and x2 =
        // (10 - 9.3808) / -2 = -0.3096. The discriminant stays 88.
        QTest::newRow("negative a swaps the roots")
            << "-1" << "-10" << "-3"
            << QStringLiteral("Дискриминант равен 88\rx1= -9.6904\rx2= -0.30958424017657") << 3;
        // The discriminant is 1 - 4 = -3. How many lines the message takes depends on the font, so
        // the row asks for more than one and no exact count.
        QTest::newRow("no roots, wrapped") << "1" << "1" << "1" << kNoRoots << 0;
    }

    void calculation() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, c);
        QFETCH(QString, result);
        QFETCH(int, drawnLines);
        SetTexts(a, b, c);
        Click(form->Button1);
        QCOMPARE(form->Label4->caption(), result);

        // As drawn in the window's font at the area's width.
        const QFontMetrics metrics(form->Label4->font());
        const roots::form::TextMeasure measure = roots::ui::FontTextMeasure(metrics);
        const auto lines = static_cast<int>(
            roots::form::ResultAreaLayout(roots::ui::Utf16View(result), form->Label4->width(), measure).size());
        if (drawnLines == 0) {
            QVERIFY(lines > 1);
        } else {
            QCOMPARE(lines, drawnLines);
        }

        // Once more with the same texts: the same result.
        Click(form->Button1);
        QCOMPARE(form->Label4->caption(), result);
    }

    void tabOrder_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("visits");
        // The walk begins at Edit1, where a new form has the focus, and ends there again, so each
        // row covers the full cycle.
        QTest::newRow("Tab") << int(Qt::Key_Tab) << QStringList{"Edit2", "Edit3", "Button1", "Button2", "Edit1"};
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab)
                                   << QStringList{"Button2", "Button1", "Edit3", "Edit2", "Edit1"};
    }

    void tabOrder() {
        REQUIRE_ACTIVATION();
        QFETCH(int, key);
        QFETCH(QStringList, visits);
        // A text of several characters makes the selection check below tell a fully selected box
        // from one with a single character selected.
        form->Edit2->setText(QStringLiteral("-7.5"));
        for (const QString& expected : visits) {
            Press(static_cast<Qt::Key>(key));
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused != nullptr);
            QCOMPARE(focused->objectName(), expected);
            // A box reached by the keyboard has its whole text selected.
            if (auto* box = qobject_cast<QLineEdit*>(focused)) QCOMPARE(box->selectedText(), box->text());
        }
    }

    void mouseClickIntoABoxSelectsNothing() {
        REQUIRE_ACTIVATION();
        Click(form->Edit2);
        QCOMPARE(QApplication::focusWidget(), form->Edit2);
        QVERIFY(!form->Edit2->hasSelectedText());
    }

    // Only the boxes and the buttons take the focus: a click on a caption, on
    // the result area or on the empty face leaves it, and its selection, where
    // it was.
    void clicksBesideTheBoxesAndButtonsLeaveTheFocus_data() {
        QTest::addColumn<QString>("target");
        for (const char* target : {"Label1", "Label2", "Label3", "Label4", "face"}) QTest::newRow(target) << target;
    }
    void clicksBesideTheBoxesAndButtonsLeaveTheFocus() {
        REQUIRE_ACTIVATION();
        QFETCH(QString, target);
        TabTo(form->Edit2);
        if (target == u"face") {
            QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
        } else {
            Click(form->findChild<QWidget*>(target));
        }
        QCOMPARE(QApplication::focusWidget(), form->Edit2);
        QCOMPARE(form->Edit2->selectedText(), form->Edit2->text());
        Press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->Edit3);
    }

    // A press in a box that is released outside it is a click all the same;
    // the box still selects its text when the keyboard brings the focus back.
    void aPressDraggedOutOfABoxLeavesAutoSelectAsItWas() {
        REQUIRE_ACTIVATION();
        QWindow* window = form->windowHandle();
        const QPoint inside = form->Edit2->geometry().center();
        const QPoint outside = form->Label4->geometry().center();
        QTest::mousePress(window, Qt::LeftButton, {}, inside);
        QTest::mouseMove(window, outside);
        QTest::mouseRelease(window, Qt::LeftButton, {}, outside);
        QCOMPARE(QApplication::focusWidget(), form->Edit2);
        Press(Qt::Key_Tab);
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), form->Edit2);
        QCOMPARE(form->Edit2->selectedText(), form->Edit2->text());
    }

    void keysOnFocusedControls_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("calculates");
        QTest::newRow("Space on Button1") << "Button1" << int(Qt::Key_Space) << 0 << true;
        QTest::newRow("Return on Button1") << "Button1" << int(Qt::Key_Return) << 0 << true;
        // The keypad modifier comes with the key itself and must not stop the calculation, whereas
        // Shift, Ctrl and Alt in the rows below do.
        QTest::newRow("keypad Enter on Button1") << "Button1" << int(Qt::Key_Enter) << int(Qt::KeypadModifier)
                                                 << true;
        QTest::newRow("Shift+Return on Button1") << "Button1" << int(Qt::Key_Return) << int(Qt::ShiftModifier)
                                                 << false;
        QTest::newRow("Ctrl+Return on Button1") << "Button1" << int(Qt::Key_Return) << int(Qt::ControlModifier)
                                                << false;
        QTest::newRow("Alt+Return on Button1") << "Button1" << int(Qt::Key_Return) << int(Qt::AltModifier)
                                               << false;
        QTest::newRow("Esc on Button1") << "Button1" << int(Qt::Key_Escape) << 0 << false;
        QTest::newRow("Return in Edit3") << "Edit3" << int(Qt::Key_Return) << 0 << false;
        QTest::newRow("Enter in Edit1") << "Edit1" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false;
        QTest::newRow("Esc in Edit2") << "Edit2" << int(Qt::Key_Escape) << 0 << false;
    }

    void keysOnFocusedControls() {
        REQUIRE_ACTIVATION();
        QFETCH(QString, target);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, calculates);
        TabTo(form->findChild<QWidget*>(target));
        Press(static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
        // A new form has an empty result area, so an empty caption proves that the key started no
        // calculation.
        QCOMPARE(form->Label4->caption(), calculates ? kInitialResult : QString());
        // Esc and Return must not close the window either.
        QVERIFY(form->isVisible());
    }

    void errorBox_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("c");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a number in Edit2")
            << "1" << "abc" << "3" << "mouse" << "'abc' is not a valid floating point value.";
        QTest::newRow("the box's whole text, comma with a '.' separator")
            << "1" << "1,5" << "3" << "Space" << "'1,5' is not a valid floating point value.";
        QTest::newRow("only the first bad box") << "x" << "y" << "z" << "Return"
                                                << "'x' is not a valid floating point value.";
        // With a = 0 the discriminant is b*b. For b = 5 the numerator of x1 is -5 + 5 = 0, so 0 is
        // divided by 0; for b = -5 in the next row it is 5 + 5 = 10, a plain division by zero.
        QTest::newRow("a = 0, b = 5: 0/0") << "0" << "5" << "3" << "mouse" << "Invalid floating point operation.";
        QTest::newRow("a = 0, b = -5") << "0" << "-5" << "3" << "mouse" << "Floating point division by zero.";
        // The largest double is about 1.8e308, so this text is a well-formed number that does not
        // fit.
        QTest::newRow("a beyond a double") << "1e309" << "1" << "1" << "mouse" << "Floating point overflow.";
        // 4*a*c is about 4e400 and overflows. Without the overflow the discriminant would be
        // negative and the no-roots message would appear, so the row fixes which of the two comes
        // first.
        QTest::newRow("overflow before the no-roots test")
            << "1e200" << "0" << "1e200" << "mouse" << "Floating point overflow.";
    }

    void errorBox() {
        REQUIRE_ACTIVATION();
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, c);
        QFETCH(QString, trigger);
        QFETCH(QString, message);
        Click(form->Button1);  // a result to keep
        QCOMPARE(form->Label4->caption(), kInitialResult);
        SetTexts(a, b, c);

        roots::test::ErrorBoxSeen seen;
        bool formStayedBlocked = false;
        const auto watcher = roots::test::AnswerErrorBox(seen, [&] {
            // While the box is open the window takes no input: no finish,
            // no typing, no close.
            Click(form->Button2);
            Click(form->Edit1);
            Press(Qt::Key_7);
            SendWindowManagerClose(form.get());
            QTest::qWait(100);
            formStayedBlocked = form->isVisible() && form->Edit1->text() == a;
        });
        if (trigger == u"mouse") {
            Click(form->Button1);
        } else {
            TabTo(form->Button1);
            Press(trigger == u"Space" ? Qt::Key_Space : Qt::Key_Return);
        }

        QVERIFY(seen.shown);
        QCOMPARE(seen.text, message);
        QCOMPARE(seen.title, kTitle);
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(seen.buttonCount, 1);
        QCOMPARE(seen.okText, u"OK");  // also among Qt's Russian texts
        QVERIFY(seen.applicationModal);
        QCOMPARE(seen.transientFor, form.get());
        QCOMPARE(seen.viewText, roots::test::ShownInTheBox(message));
        QVERIFY(!seen.viewScrolls);
        QVERIFY(seen.okHasTheFocus);
        QVERIFY(formStayedBlocked);

        // Afterwards: the result area as it was, the focus back, nothing held.
        QCOMPARE(form->Label4->caption(), kInitialResult);
        QTRY_COMPARE(QApplication::activeWindow(), form.get());
        QCOMPARE(QApplication::focusWidget(), form->Button1);
        QVERIFY(!form->Button1->isDown());
        QCOMPARE(QWidget::mouseGrabber(), nullptr);
        QCOMPARE(form->Edit1->text(), a);
        QCOMPARE(form->Edit2->text(), b);
        QCOMPARE(form->Edit3->text(), c);
    }

    // The main window and the error box carry the icon in every size: the
    // X11 property, which the program writes itself, or Qt's application
    // icon elsewhere.
    void windowIcons() {
        if (!x11) {
            QList<int> sides;
            for (const QSize size : QApplication::windowIcon().availableSizes()) sides.append(size.width());
            QCOMPARE(sides, kIconSides);
            return;
        }
        const QByteArray main = IconProperty(*form);
        QCOMPARE(IconSides(main), kIconSides);
        SetTexts(QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("1"));
        roots::test::ErrorBoxSeen seen;
        QByteArray box;
        const auto watcher = roots::test::AnswerErrorBox(seen, [&] {
            box = IconProperty(*QApplication::activeModalWidget());
        });
        Click(form->Button1);
        QVERIFY(seen.shown);
        QVERIFY(box == main);
        QVERIFY(QApplication::windowIcon().isNull());  // Qt sends no copy of its own
        // Giving the box its icon made no native windows of the controls.
        for (const QWidget* control : form->findChildren<QWidget*>()) QCOMPARE(control->internalWinId(), WId{0});
    }

    // A word wider than the box wraps inside it, so the end of the text,
    // which says what is wrong, is on the screen; the text can be copied.
    void longWordWrapsInsideTheBox() {
        const QString text = QString(300, u'1') + u'x';
        const QString message = u'\'' + text + QStringLiteral("' is not a valid floating point value.");
        SetTexts(text, QStringLiteral("1"), QStringLiteral("1"));
        roots::test::ErrorBoxSeen seen;
        QString copied;
        const auto watcher = roots::test::AnswerErrorBox(seen, [&] {
            auto* box = qobject_cast<roots::app::ErrorBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            QWidget* view = box->TextView()->viewport();
            QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
            QTest::keyClick(box->TextView(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(box->TextView(), Qt::Key_C, Qt::ControlModifier);
            copied = QGuiApplication::clipboard()->text();
        });
        Click(form->Button1);
        QVERIFY(seen.shown);
        QCOMPARE(seen.text, message);
        QCOMPARE(seen.viewText, roots::test::ShownInTheBox(message));
        QVERIFY2(seen.lineCount >= 3, qPrintable(QString::number(seen.lineCount)));
        QVERIFY2(seen.widestLine <= seen.viewportWidth,
                 qPrintable(QStringLiteral("%1 > %2").arg(seen.widestLine).arg(seen.viewportWidth)));
        QVERIFY(!seen.viewScrolls);
        QVERIFY(seen.fitsTheScreen);
        QCOMPARE(copied, message);
    }

    // A direction override in a coefficient reorders only the quoted text:
    // the rest of the message is drawn left to right after it. What is
    // copied, whole or in part, and what screen readers get stay the message
    // as it is, without the marks that isolate the quote.
    void quotedTextIsolatedInTheBox() {
        const QString rlo(QChar(0x202E));
        const QString message = QStringLiteral("'") + rlo + QStringLiteral("1.5' is not a valid floating point value.");
        SetTexts(rlo + QStringLiteral("1.5"), QStringLiteral("1"), QStringLiteral("1"));
        roots::test::ErrorBoxSeen seen;
        QList<qreal> x;  // where each position of the shown text is drawn
        QString description;
        QStringList copies;
        const auto watcher = roots::test::AnswerErrorBox(seen, [&] {
            auto* box = qobject_cast<roots::app::ErrorBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            description = box->accessibleDescription();
            roots::app::ErrorTextView* view = box->TextView();
            const QTextBlock block = view->document()->firstBlock();
            QVERIFY(block.layout() != nullptr && block.layout()->lineCount() == 1);
            for (int i = 0; i <= block.length() - 1; ++i) x << block.layout()->lineAt(0).cursorToX(i);
            // Selections in the shown text's positions: whole, from inside
            // the quote to the end, and ending inside it.
            for (const auto& [from, to] : {std::pair{0, block.length() - 1}, std::pair{2, block.length() - 1}, std::pair{0, 3}}) {
                QTextCursor cursor(view->document());
                cursor.setPosition(from);
                cursor.setPosition(to, QTextCursor::KeepAnchor);
                view->setTextCursor(cursor);
                view->copy();
                copies << QGuiApplication::clipboard()->text();
            }
        });
        Click(form->Button1);
        QVERIFY(seen.shown);
        QCOMPARE(seen.text, message);
        QCOMPARE(description, message);
        const QString shown = roots::test::ShownInTheBox(message);
        QCOMPARE(seen.viewText, shown);

        // Positions in the drawn text: the tail from the closing quote on,
        // and after "1" and after "." inside the quote.
        const QString& drawn = seen.viewText;
        QCOMPARE(x.size(), drawn.size() + 1);
        const qsizetype tail = drawn.lastIndexOf(QStringLiteral("' is not"));
        for (qsizetype i = tail; i < drawn.size(); ++i) {
            QVERIFY2(x[i] < x[i + 1], qPrintable(QStringLiteral("the tail is not drawn left to right at %1").arg(i)));
        }
        // The quoted digits are reversed, and between the two quotes (the
        // run's own ends are ambiguous positions).
        const qsizetype one = drawn.indexOf(QStringLiteral("1.5")) + 1;
        QVERIFY2(x[one] > x[one + 1], qPrintable(QStringLiteral("'1.5' is not reversed: %1 %2").arg(x[one]).arg(x[one + 1])));
        for (const qsizetype i : {one, one + 1}) {
            QVERIFY(x[0] < x[i]);
            QVERIFY(x[i] <= x[tail]);
        }
        QCOMPARE(copies, QStringList({message, message.mid(1), message.left(2)}));
    }

    // Enter and Space answer the box also once a click has put the focus
    // into its text.
    void errorBoxAnsweredFromItsText_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }

    void errorBoxAnsweredFromItsText() {
        REQUIRE_ACTIVATION();
        QFETCH(int, key);
        SetTexts(QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("1"));
        roots::test::ErrorBoxSeen seen;
        bool textHadTheFocus = false;
        bool answered = false;
        const auto watcher = roots::test::AnswerErrorBox(seen, [&] {
            auto* box = qobject_cast<roots::app::ErrorBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            QWidget* view = box->TextView()->viewport();
            QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {}, view->mapTo(box, view->rect().center()));
            textHadTheFocus = box->focusWidget() == box->TextView();
            QTest::keyClick(box->windowHandle(), static_cast<Qt::Key>(key),
                            key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            answered = !box->isVisible();
        });
        Click(form->Button1);
        QVERIFY(seen.shown);
        QVERIFY(textHadTheFocus);
        QVERIFY(answered);
        QTRY_COMPARE(QApplication::activeWindow(), form.get());
        QCOMPARE(QApplication::focusWidget(), form->Button1);
    }

    // What Qt draws itself speaks Russian too: the boxes' context menu.
    void qtsOwnTextsAreRussian() {
        // Qt hands the new menu to the caller, so the pointer deletes it at the end of the test.
        const std::unique_ptr<QMenu> menu(form->Edit1->createStandardContextMenu());
        QStringList texts;
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator()) texts << action->text().section(u'\t', 0, 0);  // without the shortcut
        }
        QVERIFY(texts.size() >= 5);  // undo, redo, cut, copy, paste, delete, select all
        static const QRegularExpression cyrillic(QStringLiteral("\\p{Cyrillic}"));
        // Two Latin letters in a row are needed for a match, so a single one, such as an access
        // key in a Russian text, is accepted.
        static const QRegularExpression latin(QStringLiteral("[A-Za-z]{2}"));
        for (const QString& text : texts) {
            QVERIFY2(text.contains(cyrillic) && !text.contains(latin), qPrintable(texts.join(u", ")));
        }
    }

    void calculationAfterAnArithmeticError() {
        SetTexts(QStringLiteral("0"), QStringLiteral("-5"), QStringLiteral("3"));
        roots::test::ErrorBoxSeen seen;
        const auto watcher = roots::test::AnswerErrorBox(seen);
        Click(form->Button1);
        QVERIFY(seen.shown);
        // The failed calculation must leave the result area of the new form untouched, here empty.
        QVERIFY(form->Label4->caption().isEmpty());

        // The discriminant is 0.00025 squared = 6.25E-8, and in exact arithmetic the roots are
        // 0.00025 and 0. The expected x2 is the rounding residue of 0.00025 minus the square root,
        // so the text depends on the precision of every step and changes if the arithmetic mode
        // does.
        SetTexts(QStringLiteral("1"), QStringLiteral("-0.00025"), QStringLiteral("0"));
        Click(form->Button1);
        QCOMPARE(form->Label4->caption(),
                 QStringLiteral("Дискриминант равен 6.25E-8\rx1= 0.0002\rx2= 5.42630481834786E-21"));
    }

    void separatorRefreshOnLocaleChange() {
        // A made-up separator first, then the locale "C" (".") named by the
        // environment, picked up when Qt reports the locale change.
        roots::SetDecimalSeparator('#');
        // With # as the separator b is 2.5: the discriminant is 6.25 - 4 = 2.25, its root 1.5, and
        // the roots are -0.5 and -2. The output must use the same separator as the input.
        SetTexts(QStringLiteral("1"), QStringLiteral("2#5"), QStringLiteral("1"));
        Click(form->Button1);
        QCOMPARE(form->Label4->caption(),
                 QStringLiteral("Дискриминант равен 2#25\rx1= -0#5\rx2= -2"));

        const QByteArray saved = qgetenv("LC_ALL");
        // LC_ALL overrides the other locale variables, so the result does not depend on the
        // machine's settings.
        qputenv("LC_ALL", "C");
        // Qt takes ownership of a posted event and deletes it, hence the new. It is handled when
        // events are next processed, which the retried comparison below sees to.
        QCoreApplication::postEvent(qApp, new QEvent(QEvent::LocaleChange));
        QTRY_COMPARE(roots::DecimalSeparator(), '.');
        // A null value means the variable was not set, which differs from set but empty, so each
        // case is put back as it was.
        if (saved.isNull()) qunsetenv("LC_ALL"); else qputenv("LC_ALL", saved);

        // The texts in the boxes stay, and now fail to convert.
        roots::test::ErrorBoxSeen seen;
        const auto watcher = roots::test::AnswerErrorBox(seen);
        Click(form->Button1);
        QVERIFY(seen.shown);
        QCOMPARE(seen.text, u"'2#5' is not a valid floating point value.");

        form->Edit2->setText(QStringLiteral("2.5"));
        Click(form->Button1);
        QCOMPARE(form->Label4->caption(),
                 QStringLiteral("Дискриминант равен 2.25\rx1= -0.5\rx2= -2"));
    }

    // Last: each row ends the application's event loop.
    void closingEndsTheEventLoopWithZero_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("finish button, mouse") << "mouse";
        QTest::newRow("finish button, Space") << "Space";
        QTest::newRow("finish button, Return") << "Return";
        QTest::newRow("window manager's close request (WM_DELETE_WINDOW)") << "close";
    }

    void closingEndsTheEventLoopWithZero() {
        QFETCH(QString, how);
        if (how == u"close") REQUIRE_X11();
        if (how == u"Space" || how == u"Return") REQUIRE_ACTIVATION();
        // The action is queued and runs once exec has started the loop. Done directly, it would
        // close the window before there was a loop to end.
        QTimer::singleShot(0, this, [this, how] {
            if (how == u"mouse") {
                Click(form->Button2);
            } else if (how == u"close") {
                SendWindowManagerClose(form.get());
            } else {
                TabTo(form->Button2);
                Press(how == u"Space" ? Qt::Key_Space : Qt::Key_Return);
            }
        });
        QTimer hang;  // a loop that does not end fails the row instead of the run
        hang.setSingleShot(true);
        // The exit code differs from the expected 0, so a loop that had to be stopped fails the
        // comparison below.
        connect(&hang, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
        hang.start(10000);
        const int code = QApplication::exec();
        hang.stop();
        QCOMPARE(code, 0);
        QVERIFY(!form->isVisible());
    }
};

int main(int argc, char* argv[]) {
    roots::FloatingPointSetup();
    roots::app::RootsApplication application(
        argc, argv, roots::app::ApplicationTitleFromPath(roots::app::ExecutablePath()));
    // The application object must exist before any widget; declared after it, the test object is
    // also destroyed first.
    WindowTest test;
    // The number of failures becomes the exit code, so 0 means that nothing failed.
    return QTest::qExec(&test, argc, argv);
}

#include "window_test.moc"
