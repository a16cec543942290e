// A coefficient box (Edit1 … Edit3): a single-line edit without a length limit
// that selects its whole text whenever it gets the focus other than by a mouse
// click (Tab, Shift+Tab, the window becoming active again), so typing replaces it.
#pragma once

#include <QLineEdit>

namespace roots::ui {

class CoefficientBox : public QLineEdit {
    Q_OBJECT

public:
    explicit CoefficientBox(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
};

}  // namespace roots::ui
