#include "ui/result_area.h"

#include "textlayout/result_area_layout.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

namespace roots::ui {
namespace {

// What a screen reader sees: static text, like a label, read line by line.
class ResultAreaAccessible : public QAccessibleWidget {
public:
    explicit ResultAreaAccessible(ResultArea* area) : QAccessibleWidget(area, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Name) return QAccessibleWidget::text(kind);
        QString name = static_cast<const ResultArea*>(object())->caption();
        return name.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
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

void ResultArea::setCaption(const QString& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    update();
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void ResultArea::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(palette().color(QPalette::WindowText));

    const QFontMetrics metrics(font());
    const TextMeasure measure = FontTextMeasure(metrics);
    const int lineHeight = metrics.height();
    int top = 0;
    for (const ResultLine& line : ResultAreaLayout(Utf16View(caption_), width(), measure)) {
        if (top >= height()) break;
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
