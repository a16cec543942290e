#include "Unit1.h"

#include "form/rules.h"
#include "ui/handler_guard.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QMargins>
#include <QWindow>

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QRect QtRect(const form::Rect& rect) { return {rect.left, rect.top, rect.width, rect.height}; }

}  // namespace

QFont WindowFont(int dotsPerInch) {
    // The desktop's sans-serif stands in for the designed face, which is
    // narrower: at full width (DejaVu Sans) "Рассчитать" needs 118 of its
    // button's 113 pixels and the worked example's result lines wrap, so the
    // face is taken semi-condensed; the height stays as designed.
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setStretch(QFont::SemiCondensed);
    font.setPixelSize(form::ScaledFontPixels(form::MainWindow().font, dotsPerInch));
    return font;
}

}  // namespace roots::ui

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    // Form1 refers to the window while it is being built, and to nothing if
    // building it fails.
    Form1 = this;
    static const bool factoryInstalled = (QAccessible::installFactory(roots::ui::MainWindowAccessibleFactory), true);
    Q_UNUSED(factoryInstalled);
    try {
        CreateControls();
        ApplyWindowFont();
        roots::ui::BindClickHandlers<TForm1>(this, kClickHandlers);
    } catch (...) {
        Form1 = nullptr;
        throw;
    }
}

TForm1::~TForm1() {
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::CreateControls() {
    const roots::form::Form& layout = roots::form::MainWindow();
    setObjectName(QString::fromLatin1(layout.className.data(), static_cast<qsizetype>(layout.className.size())));
    setWindowTitle(roots::ui::Utf8(layout.caption));
    for (const roots::form::Control& control : layout.controls) {
        QWidget* widget = nullptr;
        const QString text = roots::ui::Utf8(control.text);
        switch (control.kind) {
            case roots::form::ControlKind::kLabel:
                widget = new QLabel(text, this);
                break;
            case roots::form::ControlKind::kResultArea:
                widget = new roots::ui::ResultArea(this);
                break;
            case roots::form::ControlKind::kEdit: {
                auto* box = new roots::ui::CoefficientBox(this);
                box->setText(text);
                widget = box;
                break;
            }
            case roots::form::ControlKind::kButton: {
                auto* button = new roots::ui::ActionButton(this);
                button->setText(text);
                button->setProperty(roots::ui::kClickHandlerProperty, roots::ui::Utf8(control.onClick));
                widget = button;
                break;
            }
        }
        widget->setObjectName(roots::ui::Utf8(control.name));
        widget->setGeometry(roots::ui::QtRect(control.rect));
        widget->setFocusPolicy(roots::form::TakesFocus(control.kind) ? Qt::StrongFocus : Qt::NoFocus);
    }
    Label1 = Field<QLabel>("Label1");
    Label2 = Field<QLabel>("Label2");
    Label3 = Field<QLabel>("Label3");
    Label4 = Field<roots::ui::ResultArea>("Label4");
    Edit1 = Field<roots::ui::CoefficientBox>("Edit1");
    Edit2 = Field<roots::ui::CoefficientBox>("Edit2");
    Edit3 = Field<roots::ui::CoefficientBox>("Edit3");
    Button1 = Field<roots::ui::ActionButton>("Button1");
    Button2 = Field<roots::ui::ActionButton>("Button2");
    // A caption names its box for assistive technology; it never takes the focus.
    for (const roots::form::Control& control : layout.controls) {
        if (control.names.empty()) continue;
        Field<QLabel>(control.name)->setBuddy(Field<QWidget>(control.names));
    }
    const std::vector<const roots::form::Control*> order = roots::form::TabOrder(layout);
    for (std::size_t i = 1; i < order.size(); ++i) {
        setTabOrder(Field<QWidget>(order[i - 1]->name), Field<QWidget>(order[i]->name));
    }
    move(layout.outer.left, layout.outer.top);
    outerSize_ = {layout.outer.width, layout.outer.height};
    resize(outerSize_);
}

void TForm1::ApplyWindowFont() {
    // The application normally has this font already; a window on a screen
    // of another density gets its own.
    const QFont font = roots::ui::WindowFont(logicalDpiY());
    setFont(font);  // every control inherits it

    const roots::form::Form& layout = roots::form::MainWindow();
    const int measured = QFontMetrics(font).height();
    if (measured != layout.font.textHeight) {
        for (const roots::form::Control& control : layout.controls) {
            Field<QWidget>(control.name)->setGeometry(roots::ui::QtRect(roots::form::ScaledControlRect(layout, control, measured)));
        }
        const roots::form::Rect outer = roots::form::ScaledOuterRect(layout, measured);
        outerSize_ = {outer.width, outer.height};
        resize(outerSize_);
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
            resize(outerSize_.width() - frame.left() - frame.right(),
                   outerSize_.height() - frame.top() - frame.bottom());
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
