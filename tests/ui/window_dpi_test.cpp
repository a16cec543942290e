// The window on a display of any device pixel ratio (QT_SCALE_FACTOR): it
// scales as a whole. After the worked example's calculation, from the window's
// pixels as the X server holds them:
//   - the window and every control measure the ratio times their size in
//     device-independent pixels, which are the same as at 1x;
//   - no two controls overlap, and every control lies inside the window;
//   - every text fits its control (font metrics), and its ink stays off the
//     control's edges and frame, so nothing is cut;
//   - each control's ink sits where it was at 1x, scaled.
// The 1x run records its controls and their ink into ROOTS_DPI_RECORD; a run
// at another ratio reads that record and compares. ROOTS_DPI_SCREENSHOT, if
// set, receives the window's picture.
#include "Unit1.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTextStream>

#include <cmath>
#include <map>
#include <memory>

namespace {

const QStringList kControls = {
    QStringLiteral("Label1"), QStringLiteral("Label2"), QStringLiteral("Label3"),
    QStringLiteral("Label4"), QStringLiteral("Edit1"),  QStringLiteral("Edit2"),
    QStringLiteral("Edit3"),  QStringLiteral("Button1"), QStringLiteral("Button2"),
};

// What one run saw of a control, in the window's physical pixels.
struct Seen {
    QRect rect;  // the control
    QRect ink;   // the bounding box of its text's dark pixels
};

QRect Scaled(const QRect& r, qreal scale) {
    return {qRound(r.x() * scale), qRound(r.y() * scale), qRound(r.width() * scale), qRound(r.height() * scale)};
}

// Dark pixels: the text. Frames, the face colour and white are all lighter.
QRect InkBox(const QImage& image, const QRect& area) {
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 100) box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// The part of a control where its text may be drawn, in its own coordinates,
// as its style lays it out.
QRect TextArea(QWidget* control) {
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.rect = edit->rect();
        option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
        option.state |= QStyle::State_Sunken;
        return edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    }
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    }
    return control->rect();
}

QString TextOf(QWidget* control) {
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text();
    if (auto* button = qobject_cast<QPushButton*>(control)) return button->text();
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
    return control->property("caption").toString();
}

}  // namespace

class WindowDpiTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;
    qreal scale = 1;
    QImage picture;
    std::map<QString, Seen> seen;
    std::map<QString, Seen> recorded;  // the 1x run's, when this run is not at 1x

    QWidget* Control(const QString& name) const { return form->findChild<QWidget*>(name); }

private slots:
    void initTestCase() {
        scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble() : 1.0;
        form = std::make_unique<TForm1>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(form->devicePixelRatioF(), scale);
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QVERIFY(!form->Label4->caption().isEmpty());
        // Until the X server has the calculated picture.
        QTRY_VERIFY([this] {
            picture = form->screen()->grabWindow(form->winId()).toImage();
            return !InkBox(picture, Scaled(form->Label4->geometry(), scale)).isNull();
        }());
        QTest::qWait(100);
        picture = form->screen()->grabWindow(form->winId()).toImage();
        if (const QString path = qEnvironmentVariable("ROOTS_DPI_SCREENSHOT"); !path.isEmpty()) {
            QVERIFY(picture.save(path));
        }

        for (const QString& name : kControls) {
            QWidget* control = Control(name);
            QVERIFY2(control != nullptr, qPrintable(name));
            const QRect rect = Scaled(control->geometry(), scale);
            seen[name] = {rect, InkBox(picture, rect & picture.rect())};
        }

        const QString record = qEnvironmentVariable("ROOTS_DPI_RECORD");
        QVERIFY2(!record.isEmpty(), "ROOTS_DPI_RECORD names the 1x run's record");
        QFile file(record);
        if (scale == 1.0) {
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
            QTextStream out(&file);
            for (const auto& [name, s] : seen) {
                out << name << ' ' << s.rect.x() << ' ' << s.rect.y() << ' ' << s.rect.width() << ' '
                    << s.rect.height() << ' ' << s.ink.x() << ' ' << s.ink.y() << ' ' << s.ink.width() << ' '
                    << s.ink.height() << '\n';
            }
        } else {
            QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), "no record of the 1x run");
            QTextStream in(&file);
            while (!in.atEnd()) {
                QString name;
                int v[8];
                in >> name;
                if (name.isEmpty()) break;
                for (int& x : v) in >> x;
                recorded[name] = {QRect(v[0], v[1], v[2], v[3]), QRect(v[4], v[5], v[6], v[7])};
            }
            QCOMPARE(recorded.size(), seen.size());
        }
    }
    void cleanupTestCase() { form.reset(); }

    void theWindowScalesAsAWhole() {
        QCOMPARE(picture.size(), form->size() * scale);
        if (scale != 1.0) {
            // The same layout in device-independent pixels as at 1x.
            for (const auto& [name, r] : recorded) QCOMPARE(Control(name)->geometry(), r.rect);
        }
    }

    void controls_data() {
        QTest::addColumn<QString>("name");
        for (const QString& name : kControls) QTest::newRow(qPrintable(name)) << name;
    }

    void controls() {
        QFETCH(QString, name);
        QWidget* control = Control(name);
        const Seen& s = seen.at(name);
        QVERIFY(picture.rect().contains(s.rect));

        // The text fits where the style draws it.
        const QFontMetrics metrics(control->font());
        const QRect textArea = TextArea(control);
        const QStringList lines = TextOf(control).split(QLatin1Char('\r'));
        QVERIFY(!lines.front().isEmpty());
        for (const QString& line : lines) {
            QVERIFY2(metrics.horizontalAdvance(line) <= textArea.width(),
                     qPrintable(QStringLiteral("%1: \"%2\" needs %3 of %4").arg(name, line)
                                    .arg(metrics.horizontalAdvance(line)).arg(textArea.width())));
        }
        // A button is one pixel taller than the line, so its text may reach into
        // the margins above and below; the ink check below sees it uncut.
        QVERIFY(lines.size() * metrics.height() <= control->height());

        // Its ink stays off the edges (a cut text runs into them), inside the
        // frame of a box or a button. The result area's text starts at its
        // left edge, by design.
        QVERIFY2(!s.ink.isNull(), "no text drawn");
        QRect inside = Scaled(textArea.translated(control->pos()), scale);
        if (name == QLatin1String("Label4")) inside.setLeft(s.rect.left() - 1);
        QVERIFY2(inside.adjusted(1, 1, -1, -1).contains(s.ink),
                 qPrintable(QStringLiteral("ink (%1,%2 %3x%4) outside (%5,%6 %7x%8)")
                                .arg(s.ink.x()).arg(s.ink.y()).arg(s.ink.width()).arg(s.ink.height())
                                .arg(inside.x()).arg(inside.y()).arg(inside.width()).arg(inside.height())));

        if (scale != 1.0) {
            const Seen& at1 = recorded.at(name);
            // Glyphs are hinted anew at each size, so the ink scales to within
            // a few pixels, but a wrapped, clipped or unscaled text is far off.
            const QRect expected = Scaled(at1.ink, scale);
            const auto near = [this](int actual, int wanted, int extent) {
                return std::abs(actual - wanted) <= qRound(scale) + extent / 20;
            };
            QVERIFY2(near(s.ink.left(), expected.left(), expected.width()) &&
                         near(s.ink.right(), expected.right(), expected.width()) &&
                         near(s.ink.top(), expected.top(), expected.height()) &&
                         near(s.ink.bottom(), expected.bottom(), expected.height()),
                     qPrintable(QStringLiteral("ink (%1,%2 %3x%4), at 1x scaled (%5,%6 %7x%8)")
                                    .arg(s.ink.x()).arg(s.ink.y()).arg(s.ink.width()).arg(s.ink.height())
                                    .arg(expected.x()).arg(expected.y()).arg(expected.width())
                                    .arg(expected.height())));
        }
    }

    void noTwoControlsOverlap() {
        for (auto a = seen.begin(); a != seen.end(); ++a) {
            for (auto b = std::next(a); b != seen.end(); ++b) {
                QVERIFY2(!a->second.rect.intersects(b->second.rect),
                         qPrintable(QStringLiteral("%1 and %2").arg(a->first, b->first)));
            }
        }
    }
};

QTEST_MAIN(WindowDpiTest)
#include "window_dpi_test.moc"
