// A coefficient box (Edit1 … Edit3): a single-line edit without a length limit
// that selects its whole text whenever it gets the focus other than by a mouse
// click (Tab, Shift+Tab, the window becoming active again), so typing replaces it.
//
// It keeps one undo step, as the classic single-line edit control does:
// Undo (Ctrl+Z, Alt+Backspace, the context menu) puts back the text as it was
// before the last edit, and Undo again (or Redo) brings the edit back; characters
// typed one after another count as one edit. Setting the text from the
// program forgets the step.
//   "1", type "25"  -> "25";  Undo -> "1";  Undo -> "25"
#pragma once

#include <QLineEdit>
#include <QString>

namespace roots::ui {

class CoefficientBox : public QLineEdit {
    Q_OBJECT

public:
    explicit CoefficientBox(QWidget* parent = nullptr);

    bool CanUndo() const { return canUndo_; }
    // Swaps the text with the one before the last edit, as an edit of its own.
    void UndoLastEdit();

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Edited(const QString& text);
    void Changed(const QString& text);
    void DropLineEditHistory();

    QString shown_;     // the text after the last change
    QString undoText_;  // the text before the last edit
    bool canUndo_ = false;
    // Where the last edit, if it only inserted, ended: typing on from there
    // adds to the same step.
    int insertionEnd_ = -1;
    bool undoing_ = false;
    bool editing_ = false;        // between textEdited and its textChanged
    bool lastEditUndid_ = false;  // so Redo has something to take back
    bool droppingHistory_ = false;
    // Characters QLineEdit's own history holds, estimated from the edits.
    qsizetype historyCharacters_ = 0;
};

}  // namespace roots::ui
