#include "app/error_display.h"

#include "app/application_title.h"
#include "app/window_icon.h"
#include "solver/errors.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <optional>
#include <string_view>

namespace roots::app {
namespace {

// Room the box needs besides its text: title bar, icon column, margins and
// the button row.
constexpr int kBoxWidthBesidesText = 120;
constexpr int kBoxHeightBesidesText = 160;
constexpr int kNarrowestWrap = 200;
constexpr int kWidestWrap = 560;

// Qt looks for the next word boundary afresh on every line it breaks inside
// a word, so a word of n characters takes time in n squared: a megabyte of
// digits, minutes. Beyond this length a word is broken anywhere, as it
// would be anyway; so is the rest of that text.
constexpr qsizetype kLongestWordWrappedAtBoundaries = 2000;

QTextOption::WrapMode WrapModeFor(const QString& text) {
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > kLongestWordWrappedAtBoundaries) return QTextOption::WrapAnywhere;
    }
    return QTextOption::WrapAtWordBoundaryOrAnywhere;
}

// How many lines text takes wrapped at width, counted no further than limit.
int WrappedLines(const QString& text, const QFont& font, QTextOption::WrapMode mode, int width, int limit) {
    QTextOption option;
    option.setWrapMode(mode);
    int lines = 0;
    for (const QStringView paragraph : QStringView(text).tokenize(u'\n')) {
        QTextLayout layout(paragraph.toString(), font);
        layout.setTextOption(option);
        layout.setCacheEnabled(false);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid() && lines <= limit; line = layout.createLine()) {
            line.setLineWidth(width);
            ++lines;
        }
        layout.endLayout();
        if (lines > limit) break;
    }
    return std::max(lines, 1);
}

// The widest paragraph's natural width, counted no further than limit.
int NaturalWidth(const QString& text, const QFontMetrics& metrics, int limit) {
    int widest = 0;
    for (const QStringView paragraph : QStringView(text).tokenize(u'\n')) {
        // A prefix that reaches the limit is enough to know.
        const QStringView measured = paragraph.first(std::min<qsizetype>(paragraph.size(), 4 * limit));
        widest = std::max(widest, metrics.horizontalAdvance(measured.toString()));
        if (widest >= limit) return limit;
    }
    return widest;
}

// The text as the view shows it: a conversion error's quoted text isolated.
// Sets where the marks are, as indices into the shown text.
QString ShownText(const QString& text, qsizetype& open, qsizetype& close) {
    const QByteArray utf8 = text.toUtf8();
    const std::string_view bytes(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    const std::optional<QuotedSpan> quote = ConvertErrorQuote(bytes);
    if (!quote) return text;
    const std::string isolated = WithQuoteIsolated(bytes);
    QString shown = QString::fromUtf8(isolated.data(), static_cast<qsizetype>(isolated.size()));
    // What surrounds the quoted text is ASCII: as many code units as bytes.
    open = static_cast<qsizetype>(quote->begin);
    close = shown.size() - static_cast<qsizetype>(bytes.size() - quote->end) - 1;
    return shown;
}

}  // namespace

QString ErrorBoxText(std::string_view message) {
    const std::string text = ErrorDisplayText(message);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

ErrorTextView::ErrorTextView(const QString& message, QWidget* parent) : QTextEdit(parent) {
    const QString text = ShownText(message, isolateOpen_, isolateClose_);
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(WrapModeFor(text));
    // Drawn on the box's face, like the label it replaces.
    viewport()->setAutoFillBackground(false);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::Window));
    setPalette(colours);
    document()->setDocumentMargin(0);
    // At its final size before it holds the text: Qt lays a paragraph out
    // whole, again whenever the width changes, and a megabyte takes a while.
    Fit(text);
    setFixedSize(fitted_);
    setPlainText(text);
}

void ErrorTextView::Fit(const QString& text) {
    const QScreen* screen = parentWidget() != nullptr ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QFontMetrics metrics(font());
    const int widest = std::clamp(available.width() / 2 - kBoxWidthBesidesText, kNarrowestWrap, kWidestWrap);
    // Lines lineSpacing() apart at most.
    const int mostLines = std::max((available.height() - kBoxHeightBesidesText) / metrics.lineSpacing(), 3);
    maximumHeight_ = mostLines * metrics.lineSpacing();

    // One pixel more than the natural width, for the rounding of advances;
    // the view adds the room of the text cursor, which Qt leaves at the end.
    wrapWidth_ = std::max(NaturalWidth(text, metrics, widest) + 1, metrics.averageCharWidth());
    // A line holds at most one character per pixel, so this much of the text
    // tells whether it scrolls (laying out a megabyte would cost a second).
    const qsizetype enough = static_cast<qsizetype>(mostLines + 1) * wrapWidth_;
    const int lines = WrappedLines(text.first(std::min(text.size(), enough)), font(), wordWrapMode(), wrapWidth_, mostLines);
    int width = wrapWidth_ + 2 * cursorWidth();
    if (lines > mostLines) {
        // Shown from the start: a scroll bar that appeared only once the text
        // is laid out would narrow it and have it laid out again.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        width += verticalScrollBar()->sizeHint().width();
    }
    fitted_ = QSize(width, std::min(lines, mostLines) * metrics.lineSpacing() + 1);
}

QSize ErrorTextView::sizeHint() const { return fitted_; }

QMimeData* ErrorTextView::createMimeDataFromSelection() const {
    QMimeData* selection = QTextEdit::createMimeDataFromSelection();
    if (isolateOpen_ < 0 || selection == nullptr) return selection;
    // The document holds one position per code unit of the shown text, so
    // the selection's start says where the marks are in the copied text.
    const qsizetype start = textCursor().selectionStart();
    QString copied = selection->text();
    for (const qsizetype mark : {isolateClose_, isolateOpen_}) {  // from the back: the earlier index holds
        const qsizetype at = mark - start;
        if (at >= 0 && at < copied.size()) copied.remove(at, 1);
    }
    // Plain text only: a rich copy would carry the marks in its markup.
    auto* plain = new QMimeData;
    plain->setText(copied);
    delete selection;
    return plain;
}

ErrorBox::ErrorBox(const QString& title, const QString& text, QWidget* parent)
    : QMessageBox(QMessageBox::Critical, title, QString(), QMessageBox::Ok, parent) {
    setWindowModality(Qt::ApplicationModal);
    setTextFormat(Qt::PlainText);
    setText(text);
    // The button says OK in every language.
    button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    setDefaultButton(QMessageBox::Ok);
    setEscapeButton(QMessageBox::Ok);

    // The text view takes the label's cell; the label keeps the text for
    // text() and for screen readers, hidden, so Qt never lays it out.
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(layout());
    view_ = new ErrorTextView(text, this);
    view_->setObjectName(QStringLiteral("roots_error_text"));
    int row = 0;
    int column = 1;
    int rowSpan = 1;
    int columnSpan = 1;
    if (label != nullptr && grid != nullptr && grid->indexOf(label) >= 0) {
        grid->getItemPosition(grid->indexOf(label), &row, &column, &rowSpan, &columnSpan);
        label->hide();
    }
    if (grid != nullptr) grid->addWidget(view_, row, column, rowSpan, columnSpan);
    view_->installEventFilter(this);
    // Screen readers speak an alert's showing labels or its description when
    // it opens, and the label is hidden: the description carries the text.
    setAccessibleDescription(text);
}

bool ErrorBox::eventFilter(QObject* watched, QEvent* event) {
    // Enter and Space answer the box wherever its focus is: the text takes
    // the focus by a click, and would keep Space to itself.
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        const bool answers = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
        if (answers && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (QAbstractButton* ok = button(QMessageBox::Ok)) ok->click();
            return true;
        }
    }
    return QMessageBox::eventFilter(watched, event);
}

void ErrorBox::showEvent(QShowEvent* event) {
    // Its native window exists now and is not yet on the screen.
    GiveWindowIcon(*this);
    QMessageBox::showEvent(event);
    // Enter and Space answer the box; the text takes the focus by a click.
    if (QAbstractButton* ok = button(QMessageBox::Ok)) ok->setFocus(Qt::ActiveWindowFocusReason);
}

void ShowErrorBox(std::string_view message) {
    // No control may stay pressed or dragging behind the box.
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();

    const QPointer<QWidget> active = QApplication::activeWindow();
    ErrorBox box(ApplicationTitle(), ErrorBoxText(message), active);
    box.exec();
    if (active) active->activateWindow();
}

}  // namespace roots::app
