#include "ui/result_area.h"

#include "form/result_area_layout.h"

#include <QAccessible>
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
#include <QAccessibleAnnouncementEvent>
#endif
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QtGlobal>
#include <QPoint>
#include <QRect>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace roots::ui {

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
// Screen readers speak a label's new text only while it has the focus, and
// the area never takes it. What they speak at once is a notification being
// shown: this object is one, invisible until the first new caption, named
// by the latest. It draws nothing; it exists only for screen readers.
class ResultAnnouncement : public QObject {
    Q_OBJECT

public:
    explicit ResultAnnouncement(ResultArea* area) : QObject(area) {}

    const QString& Text() const { return text_; }
    bool Shown() const { return shown_; }

    // Hidden if it was shown, renamed, shown again: each show is a new
    // notification.
    void Announce(const QString& text);

private:
    QString text_;
    bool shown_ = false;
};
#endif

namespace {

// What a screen reader sees: static text, like a label, named by its lines
// (by "Результат" while it has none), readable by character, word and line
// through its text, lines separated by "\n".
class ResultAreaAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ResultAreaAccessible(ResultArea* area) : QAccessibleWidget(area, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast matters: the text interface is a second base at its own address, and a void*
        // made from plain this would point at the wrong subobject.
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Description) return ResultArea::kAccessibleName;
        if (kind != QAccessible::Name) return QAccessibleWidget::text(kind);
        const QString shown = Shown();
        return shown.isEmpty() ? ResultArea::kAccessibleName : shown;
    }

    // The text interface: the whole text, no selection, no caret.
    QString text(int startOffset, int endOffset) const override {
        const QString shown = Shown();
        startOffset = std::clamp(startOffset, 0, static_cast<int>(shown.size()));
        endOffset = std::clamp(endOffset, startOffset, static_cast<int>(shown.size()));
        return shown.sliced(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(Shown().size()); }
    void selection(int /*selectionIndex*/, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int /*startOffset*/, int /*endOffset*/) override {}
    void removeSelection(int /*selectionIndex*/) override {}
    void setSelection(int /*selectionIndex*/, int /*startOffset*/, int /*endOffset*/) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int /*position*/) override {}
    QRect characterRect(int /*offset*/) const override { return {}; }
    int offsetAtPoint(const QPoint& /*point*/) const override { return -1; }
    void scrollToSubstring(int /*startIndex*/, int /*endIndex*/) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = offset;
        *endOffset = offset;
        return {};
    }

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // Its one child is the announcement.
    int childCount() const override { return Announcement() != nullptr ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 && Announcement() != nullptr ? QAccessible::queryAccessibleInterface(Announcement()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr && child->object() == Announcement() && Announcement() != nullptr ? 0 : -1;
    }
#endif

private:
    const ResultArea* Area() const { return static_cast<const ResultArea*>(object()); }
    QString Shown() const { return ResultArea::AccessibleText(Area()->caption()); }
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    ResultAnnouncement* Announcement() const { return Area()->findChild<ResultAnnouncement*>(QString(), Qt::FindDirectChildrenOnly); }
#endif
};

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
// The announcement as a screen reader sees it: a notification named by the
// new text, over the area, showing once there has been one.
class ResultAnnouncementAccessible : public QAccessibleObject {
public:
    explicit ResultAnnouncementAccessible(ResultAnnouncement* announcement) : QAccessibleObject(announcement) {}

    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(object()->parent()); }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name ? Announcement()->Text() : QString();
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !Announcement()->Shown();
        return state;
    }
    QRect rect() const override {
        QAccessibleInterface* area = parent();
        return area != nullptr ? area->rect() : QRect();
    }

private:
    const ResultAnnouncement* Announcement() const { return static_cast<const ResultAnnouncement*>(object()); }
};
#endif

QAccessibleInterface* ResultAreaAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(ResultArea::staticMetaObject.className()) && object->isWidgetType()) {
        return new ResultAreaAccessible(static_cast<ResultArea*>(object));
    }
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    if (className == QLatin1String(ResultAnnouncement::staticMetaObject.className())) {
        return new ResultAnnouncementAccessible(static_cast<ResultAnnouncement*>(object));
    }
#endif
    return nullptr;
}

}  // namespace

TextMeasure FontTextMeasure(const QFontMetrics& metrics) {
    // The metrics are captured by value, so the measure stays usable after the caller's object is
    // gone.
    return {[metrics](std::u16string_view text) { return metrics.horizontalAdvance(QtView(text).toString()); },
            8 * metrics.averageCharWidth()};
}

ResultArea::ResultArea(QWidget* parent) : QWidget(parent) {
    // The whole area is painted on every repaint, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    static const bool factoryInstalled = (QAccessible::installFactory(ResultAreaAccessibleFactory), true);
    Q_UNUSED(factoryInstalled);
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    announcement_ = new ResultAnnouncement(this);
#endif
}

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
void ResultAnnouncement::Announce(const QString& text) {
    if (shown_) {
        shown_ = false;
        QAccessibleEvent hidden(this, QAccessible::ObjectHide);
        QAccessible::updateAccessibility(&hidden);
    }
    text_ = text;
    shown_ = true;
    QAccessibleEvent renamed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}
#endif

QString ResultArea::AccessibleText(const QString& caption) {
    QString text = caption;
    // One character replaces one, so text offsets match those of the caption.
    return text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

void ResultArea::setCaption(const QString& caption) {
    if (caption == caption_) return;
    const QString before = AccessibleText(caption_);
    caption_ = caption;
    update();
    QAccessibleEvent renamed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
    QAccessibleTextUpdateEvent replaced(this, 0, before, AccessibleText(caption_));
    QAccessible::updateAccessibility(&replaced);
    // Spoken without moving the focus.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent announced(this, AccessibleText(caption_));
    QAccessible::updateAccessibility(&announced);
#else
    announcement_->Announce(AccessibleText(caption_));
#endif
}

std::vector<ResultLine> ResultArea::ShownLines() const {
    const QFontMetrics metrics(font());
    std::vector<ResultLine> lines = ResultAreaLayout(Utf16View(caption_), width(), FontTextMeasure(metrics));
    lines.resize(static_cast<std::size_t>(form::VisibleLineCount(lines.size(), height(), metrics.height())));
    return lines;
}

void ResultArea::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(palette().color(QPalette::WindowText));

    const QFontMetrics metrics(font());
    const TextMeasure measure = FontTextMeasure(metrics);
    const int lineHeight = metrics.height();
    int top = 0;
    for (const ResultLine& line : ShownLines()) {
        const int baseline = top + metrics.ascent();
        for (const TextRun& run : SplitAtTabStops(line.text, measure)) {
            painter.drawText(run.x, baseline, QString::fromStdU16String(run.text));
        }
        for (const std::size_t position : line.underlined) {
            const int left = LineWidth(std::u16string_view(line.text).substr(0, position), measure);
            const int right = left + metrics.horizontalAdvance(QChar(line.text[position]));
            const int y = baseline + metrics.underlinePos();
            painter.drawLine(left, y, right - 1, y);
        }
        top += lineHeight;
    }
}

}  // namespace roots::ui

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
#include "result_area.moc"
#endif
