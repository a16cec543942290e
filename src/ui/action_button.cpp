#include "ui/action_button.h"

#include "form/rules.h"

#include <QKeyEvent>

namespace roots::ui {

ActionButton::ActionButton(QWidget* parent) : QPushButton(parent) { setAutoDefault(false); }

void ActionButton::keyPressEvent(QKeyEvent* event) {
    // Enter is the window's rule (form/rules.h); Space clicks on release, as
    // QPushButton does by itself, and the rest goes on unhandled.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter) {
        const Qt::KeyboardModifiers modifiers = event->modifiers();
        const form::KeyAction action = form::KeyActionAt(
            form::ControlKind::kButton, form::Key::kEnter,
            {(modifiers & Qt::ShiftModifier) != 0, (modifiers & Qt::ControlModifier) != 0,
             (modifiers & (Qt::AltModifier | Qt::MetaModifier)) != 0});
        if (action == form::KeyAction::kClick) {
            click();
            return;
        }
    }
    QPushButton::keyPressEvent(event);
}

}  // namespace roots::ui
