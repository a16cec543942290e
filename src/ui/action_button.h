// A push button (Button1, Button2) that a focused press of Space or of Enter
// without Shift, Ctrl or Alt clicks. It is never a default button: Enter in
// a coefficient box clicks nothing.
#pragma once

#include <QPushButton>

namespace roots::ui {

class ActionButton : public QPushButton {
    Q_OBJECT

public:
    explicit ActionButton(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace roots::ui
