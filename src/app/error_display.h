// The error display: every error a handler raises ends up here and is shown
// in a modal error box titled with the application title.
#pragma once

#include <QMessageBox>
#include <QMimeData>
#include <QTextEdit>
#include <QSize>
#include <QString>

#include <string_view>

namespace roots::app {

// The text the box shows for a message (UTF-8): one "." appended unless the
// last character is a control character, a space, one of ! " # $ % & ' ( ) * +
// , - or "." itself (codes 1 to 46). An empty message stays empty. The text
// is never shortened.
//   "Floating point overflow" -> "Floating point overflow."
//   "Done."  -> "Done."     "(x)" -> "(x)"     "x/" -> "x/."     "Ошибка" -> "Ошибка."
QString ErrorBoxText(std::string_view message);

// The box's text, read-only but selectable and copyable (mouse, keyboard,
// context menu), drawn like a label. It is as wide as its longest line up to
// a limit, wraps at word boundaries, inside a word where one alone is wider
// (anywhere in a text with a word of thousands of characters), and scrolls where the wrapped text is taller than the screen leaves room for.
// A conversion error's quoted text is shown isolated (WithQuoteIsolated), so
// that direction controls in it reorder only it; a copy gives the text
// without the two marks, as it was given.
class ErrorTextView : public QTextEdit {
    Q_OBJECT

public:
    ErrorTextView(const QString& message, QWidget* parent);

    // The size fitted to the text on the screen the box opens on.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Where the text wraps, and the tallest the view may be, in pixels.
    int WrapWidth() const { return wrapWidth_; }
    int MaximumHeight() const { return maximumHeight_; }

protected:
    QMimeData* createMimeDataFromSelection() const override;

private:
    void Fit(const QString& text);

    // Where the view's text holds the isolation marks, in ascending order; -1 for none.
    qsizetype isolateOpen_ = -1;
    qsizetype isolateClose_ = -1;

    int wrapWidth_ = 0;
    int maximumHeight_ = 0;
    QSize fitted_;
};

// The error box: Qt's message box with the error icon, one OK button and the
// given title, modal for the whole program, transient for (and centred on)
// parent. Its text is shown whole in an ErrorTextView in place of the
// message box's own label, which cannot break a word nor scroll; text()
// still gives it, and screen readers read the box as an alert whose
// description is the whole text, which they speak when it opens. Enter,
// Space and Esc answer it, on the button and in the text alike.
class ErrorBox : public QMessageBox {
    Q_OBJECT

public:
    ErrorBox(const QString& title, const QString& text, QWidget* parent);

    ErrorTextView* TextView() const { return view_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ErrorTextView* view_ = nullptr;
};

// Shows message (UTF-8) in the error box, titled with the application
// title. While it is open the program takes no input; afterwards the window
// that was active gets the activation, and with it its focus, back.
void ShowErrorBox(std::string_view message);

}  // namespace roots::app
