#include "Unit1.h"

#include "ui/handler_guard.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QMargins>
#include <QWindow>

TForm1* Form1 = nullptr;
roots::RootValues Values;

const std::array<roots::ui::ClickHandler<TForm1>, 2> TForm1::kClickHandlers = {{
    {"proc007", &TForm1::proc007},
    {"Button2Click", &TForm1::Button2Click},
}};

namespace roots::ui {
namespace {

// Screen readers see the main window as a frame named by its caption, the
// role of an application's top-level window (a plain widget is a "client").
QAccessibleInterface* MainWindowAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(TForm1::staticMetaObject.className()) && object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    }
    return nullptr;
}

int MulDivRounded(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

}  // namespace

int ScaledFontPixels(int dotsPerInch) {
    return MulDivRounded(kDesignedFontPixels, dotsPerInch, kDesignedDotsPerInch);
}

QFont WindowFont(int dotsPerInch) {
    // The desktop's sans-serif stands in for the designed face, which is
    // narrower: at full width (DejaVu Sans) "Рассчитать" needs 118 of its
    // button's 113 pixels and the worked example's result lines wrap, so the
    // face is taken semi-condensed; the height stays as designed.
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setStretch(QFont::SemiCondensed);
    font.setPixelSize(ScaledFontPixels(dotsPerInch));
    return font;
}

QRect ScaledControlRect(const QRect& designed, int measuredHeight) {
    const auto scale = [measuredHeight](int value) {
        return MulDivRounded(value, measuredHeight, kDesignedTextHeight);
    };
    const int left = scale(designed.left());
    const int top = scale(designed.top());
    const int right = scale(designed.left() + designed.width());
    const int bottom = scale(designed.top() + designed.height());
    return {left, top, right - left, bottom - top};
}

}  // namespace roots::ui

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    // Form1 refers to the window while it is being built, and to nothing if
    // building it fails.
    Form1 = this;
    static const bool factoryInstalled = (QAccessible::installFactory(roots::ui::MainWindowAccessibleFactory), true);
    Q_UNUSED(factoryInstalled);
    try {
        setupUi(this);
        ApplyWindowFont();
        move(property("designedPosition").toPoint());
        roots::ui::BindClickHandlers<TForm1>(this, kClickHandlers);
    } catch (...) {
        Form1 = nullptr;
        throw;
    }
}

TForm1::~TForm1() {
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::ApplyWindowFont() {
    // The application normally has this font already; a window on a screen
    // of another density gets its own.
    const QFont font = roots::ui::WindowFont(logicalDpiY());
    setFont(font);  // every control inherits it

    const int measured = QFontMetrics(font).height();
    if (measured != roots::ui::kDesignedTextHeight) {
        for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            control->setGeometry(roots::ui::ScaledControlRect(control->geometry(), measured));
        }
    }
    // The caption labels are sized to their text, keeping their top-left corner.
    for (QLabel* caption : {Label1, Label2, Label3}) caption->resize(caption->sizeHint());
}

bool TForm1::event(QEvent* event) {
    // The layout's size is the outer one, frame included. Without a window
    // manager there is no frame and the client area gets it all; with one,
    // the frame is known once the window is on the screen.
    if (!outerSizeFitted_ && (event->type() == QEvent::Show || event->type() == QEvent::Move) &&
        windowHandle() != nullptr) {
        const QMargins frame = windowHandle()->frameMargins();
        if (!frame.isNull()) {
            outerSizeFitted_ = true;
            resize(roots::ui::kDesignedOuterWidth - frame.left() - frame.right(),
                   roots::ui::kDesignedOuterHeight - frame.top() - frame.bottom());
        }
    }
    return QWidget::event(event);
}

void TForm1::proc007() {
    roots::Outcome outcome = roots::SolveQuadratic(Values, Edit1->text().toStdString(), Edit2->text().toStdString(),
                                                   Edit3->text().toStdString(), roots::DecimalSeparator());
    roots::ui::RaiseIfError(outcome);
    Label4->setCaption(QString::fromStdString(outcome.text));
}

void TForm1::Button2Click() { Form1->close(); }
