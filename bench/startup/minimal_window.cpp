// The yardstick for the start-up benchmark: a plain Qt window with the same
// nine controls, texts and places as the program's, in Qt's default font,
// and nothing else. With --window-font, in the program's window font (the
// desktop's sans-serif, semi-condensed, 20 pixels), set for the whole
// application before any control, as the program sets it.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc > 1 && QString::fromLocal8Bit(argv[1]) == QStringLiteral("--window-font")) {
        QFont font(QStringLiteral("Sans Serif"));
        font.setStyleHint(QFont::SansSerif);
        font.setStretch(QFont::SemiCondensed);
        font.setPixelSize(20);
        QApplication::setFont(font);
    }
    QWidget window;
    window.setWindowTitle(QStringLiteral("Расчет корней квадратного уравнения"));
    const auto label = [&window](const char* text, int x, int y, int w, int h) {
        (new QLabel(QString::fromUtf8(text), &window))->setGeometry(x, y, w, h);
    };
    label("a=", 88, 48, 29, 24);
    label("b=", 88, 88, 29, 24);
    label("c=", 88, 128, 28, 24);
    label("", 48, 192, 249, 137);
    const auto edit = [&window](const char* text, int y) {
        (new QLineEdit(QString::fromUtf8(text), &window))->setGeometry(128, y, 129, 32);
    };
    edit("1", 48);
    edit("10", 88);
    edit("3", 128);
    (new QPushButton(QStringLiteral("Рассчитать"), &window))->setGeometry(312, 176, 113, 25);
    (new QPushButton(QStringLiteral("Завершить"), &window))->setGeometry(312, 216, 113, 25);
    window.setGeometry(297, 143, 502, 379);
    window.show();
    window.activateWindow();
    return application.exec();
}
