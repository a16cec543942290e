#include "ui/result_area.h"

#include "form/result_area_layout.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPoint>
#include <QRect>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace roots::ui {
namespace {

// What a screen reader sees: static text, like a label, named by its lines
// (by "Результат" while it has none), readable by character, word and line
// through its text, lines separated by "\n".
class ResultAreaAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ResultAreaAccessible(ResultArea* area) : QAccessibleWidget(area, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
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

private:
    QString Shown() const { return ResultArea::AccessibleText(static_cast<const ResultArea*>(object())->caption()); }
};

QAccessibleInterface* ResultAreaAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(ResultArea::staticMetaObject.className()) && object->isWidgetType()) {
        return new ResultAreaAccessible(static_cast<ResultArea*>(object));
    }
    return nullptr;
}

}  // namespace

TextMeasure FontTextMeasure(const QFontMetrics& metrics) {
    return {[metrics](std::u16string_view text) { return metrics.horizontalAdvance(QtView(text).toString()); },
            8 * metrics.averageCharWidth()};
}

ResultArea::ResultArea(QWidget* parent) : QWidget(parent) {
    // The whole area is painted on every repaint, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    static const bool factoryInstalled = (QAccessible::installFactory(ResultAreaAccessibleFactory), true);
    Q_UNUSED(factoryInstalled);
}

QString ResultArea::AccessibleText(const QString& caption) {
    QString text = caption;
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
