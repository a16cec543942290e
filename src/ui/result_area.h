// The result area (Label4): a fixed rectangle that shows its caption with
// ResultAreaLayout, left aligned from the top-left corner, one line height
// apart, clipped at its edges. It never grows, scrolls or takes the focus.
//
// For screen readers it is static text whose name is its caption, lines
// separated by "\n" ("Результат" while it is empty), with a text interface
// holding the same lines; a new caption is announced as a name change and
// as the text replaced.
#pragma once

#include <QString>
#include <QWidget>

namespace roots::ui {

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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
};

}  // namespace roots::ui
