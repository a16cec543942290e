#include "ui/coefficient_box.h"

#include <QFocusEvent>

#include <limits>

namespace roots::ui {

CoefficientBox::CoefficientBox(QWidget* parent) : QLineEdit(parent) {
    // QLineEdit stops at 32767 characters by default; a coefficient text has no limit.
    setMaxLength(std::numeric_limits<int>::max());
}

void CoefficientBox::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (event->reason() != Qt::MouseFocusReason) selectAll();
}

}  // namespace roots::ui
