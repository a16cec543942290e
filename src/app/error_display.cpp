#include "app/error_display.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace roots::app {

QString WithFullStop(const QString& message) {
    constexpr char16_t kFullStop = u'.';
    if (message.isEmpty() || message.back().unicode() <= kFullStop) return message;
    return message + QChar(kFullStop);
}

void ShowErrorBox(std::string_view message) {
    // No control may stay pressed or dragging behind the box.
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();

    const QPointer<QWidget> active = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(),
                    WithFullStop(QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()))),
                    QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    if (active) box.setScreen(active->screen());
    box.exec();
    if (active) active->activateWindow();
}

}  // namespace roots::app
