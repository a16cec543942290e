// Driving the main window as a user would, for the GUI tests: clicks and keys
// through the window system's input path (QTest on the QWindow, so modality
// and focus rules apply), and an answer to the error box.
#pragma once

#include "app/error_display.h"
#include "ui/Unit1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QtMath>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <memory>

namespace roots::test {

// What the error box showed, recorded while it was open.
struct ErrorBoxSeen {
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    int buttonCount = 0;
    bool applicationModal = false;
    QWidget* transientFor = nullptr;  // the box's parent window
    QString viewText;                 // what its text view holds
    bool viewScrolls = false;         // the view's vertical scroll bar shown
    bool fitsTheScreen = false;       // the whole box no larger than the screen's free area
    QString okText;
    bool okHasTheFocus = false;       // the box's focus on OK, so Enter answers it
    int widestLine = 0;    // the widest line the view laid out
    int viewportWidth = 0;
    int lineCount = 0;
};

// A left click in the middle of a control of window.
// What the box's text view shows for a message: a conversion error's quoted
// text between U+2068 FIRST STRONG ISOLATE and U+2069 POP DIRECTIONAL ISOLATE.
inline QString ShownInTheBox(const QString& message) {
    const QString tail = QStringLiteral("' is not a valid floating point value.");
    if (!message.startsWith(u'\'') || !message.endsWith(tail) || message.size() <= tail.size()) return message;
    return u'\'' + QString(QChar(0x2068)) + message.mid(1, message.size() - 1 - tail.size()) + QChar(0x2069) + tail;
}

inline void Click(QWidget& window, const QWidget* control) {
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, control->mapTo(&window, control->rect().center()));
}

inline void Press(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(window.windowHandle(), key, modifiers);
}

// Puts the three coefficient texts into the boxes, as the test's set-up.
inline void SetTexts(TForm1& form, const QString& a, const QString& b, const QString& c) {
    form.Edit1->setText(a);
    form.Edit2->setText(b);
    form.Edit3->setText(c);
}

// Watches for the error box while the returned watcher lives; once the box is
// up, records it, runs whileOpen and presses its OK button.
[[nodiscard]] inline std::unique_ptr<QTimer> AnswerErrorBox(ErrorBoxSeen& seen,
                                                            std::function<void()> whileOpen = {}) {
    auto watcher = std::make_unique<QTimer>();
    QTimer* timer = watcher.get();
    QObject::connect(timer, &QTimer::timeout, timer, [&seen, whileOpen, timer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible() || box->windowHandle() == nullptr) return;
        timer->stop();
        seen.shown = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        seen.buttonCount = static_cast<int>(box->buttons().size());
        seen.applicationModal = box->windowModality() == Qt::ApplicationModal;
        seen.transientFor = box->parentWidget();
        if (auto* errorBox = qobject_cast<roots::app::ErrorBox*>(box)) {
            seen.viewText = errorBox->TextView()->toPlainText();
            seen.viewScrolls = errorBox->TextView()->verticalScrollBar()->isVisible();
            seen.viewportWidth = errorBox->TextView()->viewport()->width();
            for (QTextBlock block = errorBox->TextView()->document()->begin(); block.isValid(); block = block.next()) {
                const QTextLayout* layout = block.layout();
                for (int i = 0; layout != nullptr && i < layout->lineCount(); ++i) {
                    seen.widestLine = std::max(seen.widestLine, qCeil(layout->lineAt(i).naturalTextWidth()));
                    ++seen.lineCount;
                }
            }
        }
        // By size: where the window system places windows itself, Qt knows no position.
        const QSize room = box->screen()->availableGeometry().size();
        seen.fitsTheScreen = box->frameGeometry().width() <= room.width() && box->frameGeometry().height() <= room.height();
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) seen.okText = ok->text();
        seen.okHasTheFocus = box->focusWidget() == box->button(QMessageBox::Ok);
        if (whileOpen) whileOpen();
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {}, ok->mapTo(box, ok->rect().center()));
        }
        if (box->isVisible()) box->done(QMessageBox::Ok);  // never leave the test hanging
    });
    timer->start(10);
    return watcher;
}

}  // namespace roots::test
