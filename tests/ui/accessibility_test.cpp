// The window as a screen reader sees it, through Qt's accessibility
// interfaces: each box, button and the result area with its name and role,
// the boxes named by their captions, and the result area's new text
// announced after a calculation (spoken without the focus), not after an
// unchanged or a failed one.
#include "Unit1.h"
#include "ui/handler_guard.h"

#include <QAbstractButton>
#include <QtGlobal>
#include <QAccessible>
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
#include <QAccessibleAnnouncementEvent>
#endif
#include <QStringList>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Announcement {
    QObject* object;
    QAccessible::Event type;
    QString spoken;  // what a screen reader speaks of it at once, if anything
};
std::vector<Announcement> announcements;
void RecordAnnouncement(QAccessibleEvent* event) {
    QString spoken;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (event->type() == QAccessible::Announcement) spoken = static_cast<QAccessibleAnnouncementEvent*>(event)->message();
#else
    // A notification being shown is spoken with its name.
    if (event->type() == QAccessible::ObjectShow && event->accessibleInterface() != nullptr &&
        event->accessibleInterface()->role() == QAccessible::Notification) {
        spoken = event->accessibleInterface()->text(QAccessible::Name);
    }
#endif
    announcements.push_back({event->object(), event->type(), spoken});
}

// What is spoken of the result area without its focus, one entry per
// announcement: a notification shown over it (as its child), or Qt's
// announcement of it.
QStringList SpokenOf(QObject* area) {
    QStringList spoken;
    for (const Announcement& a : announcements) {
        const bool ofArea = a.object == area || (a.object != nullptr && a.object->parent() == area);
        if (ofArea && !a.spoken.isNull()) spoken.append(a.spoken);
    }
    return spoken;
}

std::vector<std::string> shownErrors;
void RecordError(std::string_view message) { shownErrors.emplace_back(message); }

int ChangesOf(QObject* object, QAccessible::Event type) {
    int count = 0;
    for (const Announcement& a : announcements) count += (a.object == object && a.type == type);
    return count;
}
int NameChangesOf(QObject* object) { return ChangesOf(object, QAccessible::NameChanged); }

// The result area's text as a screen reader reads it by character.
QString TextOf(QObject* object) {
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(object)->textInterface();
    if (text == nullptr) return QStringLiteral("(no text interface)");
    return text->text(0, text->characterCount());
}

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;

    QWidget* Control(const QString& name) const { return form->findChild<QWidget*>(name); }

    // A screen reader's press: the button's default action, which animates
    // the click and delivers it a moment later.
    static void Press(QWidget* button) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
        QVERIFY(iface != nullptr && iface->actionInterface() != nullptr);
        QVERIFY(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        auto* clickable = qobject_cast<QAbstractButton*>(button);
        QVERIFY(clickable != nullptr);
        QSignalSpy clicked(clickable, &QAbstractButton::clicked);
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(clicked.count(), 1);
    }

private slots:
    void initTestCase() {
        // Qt sends change events only while its accessibility is active: on
        // xcb, once its bridge has reached the accessibility bus, which
        // with-accessibility-bus runs. The events then come here.
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
        QAccessible::installUpdateHandler(RecordAnnouncement);
        roots::ui::SetErrorDisplay(&RecordError);
    }
    void init() {
        form = std::make_unique<TForm1>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        announcements.clear();
        shownErrors.clear();
    }
    void cleanup() { form.reset(); }

    void everyControlHasANameAndARole_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        // The boxes are named by the captions that stand before them.
        QTest::newRow("Edit1") << "Edit1" << int(QAccessible::EditableText) << "a=" << "1";
        QTest::newRow("Edit2") << "Edit2" << int(QAccessible::EditableText) << "b=" << "10";
        QTest::newRow("Edit3") << "Edit3" << int(QAccessible::EditableText) << "c=" << "3";
        QTest::newRow("Button1") << "Button1" << int(QAccessible::Button) << "Рассчитать" << "";
        QTest::newRow("Button2") << "Button2" << int(QAccessible::Button) << "Завершить" << "";
        QTest::newRow("Label4, before a calculation")
            << "Label4" << int(QAccessible::StaticText) << QStringLiteral("Результат") << "";
    }
    void everyControlHasANameAndARole() {
        QFETCH(QString, control);
        QFETCH(int, role);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QWidget* widget = Control(control);
        QVERIFY(widget != nullptr);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(iface != nullptr && iface->isValid());
        QCOMPARE(int(iface->role()), role);
        QCOMPARE(iface->text(QAccessible::Name), name);
        QCOMPARE(iface->text(QAccessible::Value), value);
        // Reachable from the window, as a screen reader walks the tree.
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Расчет корней квадратного уравнения"));
        QCOMPARE(window->role(), QAccessible::Window);
        QVERIFY(window->indexOfChild(iface) >= 0);
        QCOMPARE(iface->parent(), window);
    }

    void eachBoxIsLabelledByItsCaption_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("caption");
        QTest::newRow("a") << "Edit1" << "Label1";
        QTest::newRow("b") << "Edit2" << "Label2";
        QTest::newRow("c") << "Edit3" << "Label3";
    }
    void eachBoxIsLabelledByItsCaption() {
        QFETCH(QString, box);
        QFETCH(QString, caption);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(Control(box));
        const auto labels = iface->relations(QAccessible::Label);
        QCOMPARE(labels.size(), qsizetype{1});
        QCOMPARE(labels.front().first->object(), Control(caption));
        QCOMPARE(int(labels.front().first->role()), int(QAccessible::StaticText));
    }

    void theResultIsAnnouncedAfterACalculation() {
        QWidget* area = Control(QStringLiteral("Label4"));
        Press(Control(QStringLiteral("Button1")));
        QVERIFY(shownErrors.empty());
        QCOMPARE(NameChangesOf(area), 1);
        // Read line by line: the lines as the area shows them, one per "\n".
        QCOMPARE(QAccessible::queryAccessibleInterface(area)->text(QAccessible::Name),
                 QStringLiteral("Дискриминант равен 88\nx1= -0.3096\nx2= -9.69041575982343"));
        QCOMPARE(TextOf(area), QStringLiteral("Дискриминант равен 88\nx1= -0.3096\nx2= -9.69041575982343"));
        QCOMPARE(ChangesOf(area, QAccessible::TextUpdated), 1);
        // By word, as a screen reader moves through it.
        int start = 0;
        int end = 0;
        QCOMPARE(QAccessible::queryAccessibleInterface(area)->textInterface()->textAtOffset(
                     2, QAccessible::WordBoundary, &start, &end),
                 QStringLiteral("Дискриминант"));

        QCOMPARE(SpokenOf(area), QStringList{QStringLiteral("Дискриминант равен 88\nx1= -0.3096\nx2= -9.69041575982343")});

        // The same result again changes nothing, so nothing is announced.
        Press(Control(QStringLiteral("Button1")));
        QCOMPARE(NameChangesOf(area), 1);
        QCOMPARE(SpokenOf(area).size(), 1);

        form->Edit1->setText(QStringLiteral("1"));
        form->Edit2->setText(QStringLiteral("1"));
        form->Edit3->setText(QStringLiteral("1"));
        Press(Control(QStringLiteral("Button1")));
        QCOMPARE(NameChangesOf(area), 2);
        QCOMPARE(ChangesOf(area, QAccessible::TextUpdated), 2);
        QCOMPARE(QAccessible::queryAccessibleInterface(area)->text(QAccessible::Name),
                 QStringLiteral("Для данных начальных значений не возможно найти квадратные корни."));
        QCOMPARE(TextOf(area), QStringLiteral("Для данных начальных значений не возможно найти квадратные корни."));
        QCOMPARE(SpokenOf(area).size(), 2);
        QCOMPARE(SpokenOf(area).back(), QStringLiteral("Для данных начальных значений не возможно найти квадратные корни."));
    }

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // The notification as a screen reader finds it walking the tree: the
    // area's one child, hidden until there is something to say, then named by
    // the latest text; hidden before each new one is shown.
    void theNotificationIsTheAreasChild() {
        QWidget* area = Control(QStringLiteral("Label4"));
        QAccessibleInterface* areaInterface = QAccessible::queryAccessibleInterface(area);
        QCOMPARE(areaInterface->childCount(), 1);
        QAccessibleInterface* notification = areaInterface->child(0);
        QVERIFY(notification != nullptr && notification->isValid());
        QCOMPARE(notification->role(), QAccessible::Notification);
        QCOMPARE(notification->parent(), areaInterface);
        QCOMPARE(areaInterface->indexOfChild(notification), 0);
        QVERIFY(notification->state().invisible);

        Press(Control(QStringLiteral("Button1")));
        QVERIFY(!notification->state().invisible);
        QCOMPARE(notification->text(QAccessible::Name), QStringLiteral("Дискриминант равен 88\nx1= -0.3096\nx2= -9.69041575982343"));
        QCOMPARE(notification->rect(), areaInterface->rect());

        form->Edit3->setText(QStringLiteral("25"));
        Press(Control(QStringLiteral("Button1")));
        QCOMPARE(ChangesOf(notification->object(), QAccessible::ObjectHide), 1);
        QCOMPARE(ChangesOf(notification->object(), QAccessible::ObjectShow), 2);
        QCOMPARE(notification->text(QAccessible::Name), QStringLiteral("Дискриминант равен 0\nx1= -5\nx2= -5"));
    }
#endif

    void aFailedCalculationAnnouncesNoResult() {
        QWidget* area = Control(QStringLiteral("Label4"));
        Press(Control(QStringLiteral("Button1")));
        const QString before = QAccessible::queryAccessibleInterface(area)->text(QAccessible::Name);
        form->Edit2->setText(QStringLiteral("1,5"));
        Press(Control(QStringLiteral("Button1")));
        QCOMPARE(shownErrors.size(), std::size_t{1});
        QCOMPARE(NameChangesOf(area), 1);
        QCOMPARE(ChangesOf(area, QAccessible::TextUpdated), 1);
        QCOMPARE(QAccessible::queryAccessibleInterface(area)->text(QAccessible::Name), before);
        QCOMPARE(SpokenOf(area).size(), 1);
    }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
