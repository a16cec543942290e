#include "ui/action_button.h"

#include <QKeyEvent>

namespace roots::ui {

ActionButton::ActionButton(QWidget* parent) : QPushButton(parent) { setAutoDefault(false); }

void ActionButton::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        return;
    }
    // Space is QPushButton's own; Enter with a modifier goes on unhandled.
    QPushButton::keyPressEvent(event);
}

}  // namespace roots::ui
