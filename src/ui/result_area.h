// The result area (Label4): a fixed rectangle that shows its caption with
// ResultAreaLayout, left aligned from the top-left corner, one line height
// apart, clipped at its edges. It never grows, scrolls or takes the focus.
//
// For screen readers it is static text whose name is its caption, lines
// separated by "\n" ("Результат" while it is empty), with a text interface
// holding the same lines. A new caption is sent as a name change and as the
// text replaced, and announced without moving the focus: with Qt's
// announcement where Qt has one (6.8), else as a notification shown.
#pragma once

#include "form/result_area_layout.h"

#include <QFontMetrics>
#include <QString>
#include <QStringView>
#include <QWidget>

#include <string_view>
#include <vector>

namespace roots::ui {

using form::LineWidth;
using form::ResultAreaLayout;
using form::ResultLine;
using form::SplitAtTabStops;
using form::TextMeasure;
using form::TextRun;

class ResultAnnouncement;

// The layout's UTF-16 texts are Qt's: views, no copies.
inline std::u16string_view Utf16View(QStringView text) { return {text.utf16(), static_cast<std::size_t>(text.size())}; }
inline QStringView QtView(std::u16string_view text) { return {text.data(), static_cast<qsizetype>(text.size())}; }

// The layout's measure for a font: its advances, tab stops every eight
// average character widths.
TextMeasure FontTextMeasure(const QFontMetrics& metrics);

class ResultArea : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)

public:
    explicit ResultArea(QWidget* parent = nullptr);

    const QString& caption() const { return caption_; }

    // What screen readers get: the caption's lines separated by "\n".
    static QString AccessibleText(const QString& caption);
    // The area's name for screen readers while it shows nothing.
    static inline const QString kAccessibleName = QStringLiteral("Результат");

    // An equal text changes nothing; a different one repaints the whole area
    // when the event loop next paints, and tells assistive technology.
    void setCaption(const QString& caption);

    // The lines a repaint draws, top to bottom: those of the caption that the
    // area shows whole or in part, in its font and at its width.
    std::vector<ResultLine> ShownLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
    ResultAnnouncement* announcement_ = nullptr;  // unused where Qt announces
};

}  // namespace roots::ui
