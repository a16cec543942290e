#include "ui/coefficient_box.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace roots::ui {
namespace {

// QLineEdit keeps a command of about 30 bytes for every character an edit
// inserts or removes, and never trims that history: a megabyte pasted and
// typed over holds some 30 MB more each time. The box undoes by its own
// step instead and drops QLineEdit's history once it holds more than this.
constexpr qsizetype kLineEditHistoryBudget = 4096;

// What an edit from before to after removed and inserted, beyond the
// start and the end the two texts share.
struct Change {
    qsizetype removed = 0;
    qsizetype inserted = 0;
};

Change ChangeBetween(const QString& before, const QString& after) {
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype head = 0;
    while (head < shorter && before[head] == after[head]) ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) ++tail;
    return {before.size() - head - tail, after.size() - head - tail};
}

}  // namespace

CoefficientBox::CoefficientBox(QWidget* parent) : QLineEdit(parent) {
    // QLineEdit stops at 32767 characters by default; a coefficient text has no limit.
    setMaxLength(std::numeric_limits<int>::max());
    // textEdited comes before textChanged, so shown_ is still the text before the edit.
    connect(this, &QLineEdit::textEdited, this, &CoefficientBox::Edited);
    connect(this, &QLineEdit::textChanged, this, &CoefficientBox::Changed);
}

void CoefficientBox::Edited(const QString& text) {
    const Change change = ChangeBetween(shown_, text);
    // Typing on where the last insertion ended adds to its step.
    const bool typingOn = !undoing_ && change.removed == 0 && insertionEnd_ >= 0 &&
                          cursorPosition() - change.inserted == insertionEnd_;
    if (!typingOn) {
        undoText_ = shown_;
        canUndo_ = true;
    }
    editing_ = true;
    lastEditUndid_ = undoing_;
    insertionEnd_ = change.inserted > 0 && !undoing_ ? cursorPosition() : -1;
    historyCharacters_ += change.removed + change.inserted;
    if (historyCharacters_ > kLineEditHistoryBudget) {
        // Edits from a menu or a drop arrive outside this box's own event
        // handling: drop the history once the event that edited is over.
        QTimer::singleShot(0, this, [this] { DropLineEditHistory(); });
    }
}

void CoefficientBox::Changed(const QString& text) {
    if (droppingHistory_) return;
    if (!editing_) {  // set by the program, not edited
        canUndo_ = false;
        insertionEnd_ = -1;
    }
    editing_ = false;
    shown_ = text;
}

void CoefficientBox::DropLineEditHistory() {
    if (historyCharacters_ <= kLineEditHistoryBudget) return;
    historyCharacters_ = 0;
    // setText forgets the history; the cursor, the selection and the
    // modified flag are put back as they were.
    const int cursor = cursorPosition();
    const int start = selectionStart();
    const int length = static_cast<int>(selectionLength());
    const bool modified = isModified();
    droppingHistory_ = true;
    setText(text());
    droppingHistory_ = false;
    if (length > 0) {
        if (cursor == start) {
            setSelection(start + length, -length);
        } else {
            setSelection(start, length);
        }
    } else {
        setCursorPosition(cursor);
    }
    setModified(modified);
}

void CoefficientBox::UndoLastEdit() {
    if (!canUndo_) return;
    undoing_ = true;
    selectAll();
    insert(undoText_);  // an edit: the text it replaces becomes the step
    undoing_ = false;
    DropLineEditHistory();
}

bool CoefficientBox::event(QEvent* event) {
    const bool handled = QLineEdit::event(event);
    DropLineEditHistory();
    return handled;
}

void CoefficientBox::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (event->reason() != Qt::MouseFocusReason) selectAll();
}

void CoefficientBox::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        // Redo only takes back an undo.
        if (event->matches(QKeySequence::Undo) || lastEditUndid_) UndoLastEdit();
        event->accept();
        return;
    }
    // Anything but typing on ends the typing run.
    if (event->text().isEmpty() || !event->text().at(0).isPrint()) insertionEnd_ = -1;
    QLineEdit::keyPressEvent(event);
}

void CoefficientBox::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    if (menu == nullptr) return;
    // QLineEdit's menu opens with Undo and Redo where the box can be edited;
    // they would step through the history QLineEdit keeps.
    const QList<QAction*> actions = menu->actions();
    if (!isReadOnly() && actions.size() >= 2) {
        for (int i = 0; i < 2; ++i) {
            QAction* action = actions[i];
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            action->setEnabled(canUndo_ && (i == 0 || lastEditUndid_));
            connect(action, &QAction::triggered, this, &CoefficientBox::UndoLastEdit);
        }
    }
    insertionEnd_ = -1;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

}  // namespace roots::ui
