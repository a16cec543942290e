#include "app/error_display.h"

#include "solver/errors.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace roots::app {

QString ErrorBoxText(std::string_view message) {
    const std::string text = ErrorDisplayText(message);
    const QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (shown.size() <= kLongestErrorBoxText) return shown;
    // Both ends, each cut between characters, not inside a surrogate pair.
    const qsizetype half = (kLongestErrorBoxText - 1) / 2;
    qsizetype headEnd = half;
    if (shown[headEnd - 1].isHighSurrogate()) --headEnd;
    qsizetype tailStart = shown.size() - (kLongestErrorBoxText - 1 - half);
    if (shown[tailStart].isLowSurrogate()) ++tailStart;
    return shown.left(headEnd) + u'…' + shown.mid(tailStart);
}

void ShowErrorBox(std::string_view message) {
    // No control may stay pressed or dragging behind the box.
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();

    const QPointer<QWidget> active = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(),
                    ErrorBoxText(message),
                    QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    if (active) box.setScreen(active->screen());
    box.exec();
    if (active) active->activateWindow();
}

}  // namespace roots::app
