// Unit1: the main window class TForm1, its one instance Form1 and the values
// of the calculation.
//
// The layout (Unit1.ui) creates the nine controls into the fields of the same
// names and binds Button1's click to proc007 and Button2's click to
// Button2Click. Both handlers run under the error guard; neither catches.
#pragma once

#include "solver/roots.h"
#include "ui/action_button.h"
#include "ui/click_binding.h"
#include "ui/coefficient_box.h"
#include "ui/result_area.h"
#include "ui_Unit1.h"

#include <QFont>
#include <QRect>
#include <QWidget>

#include <array>

class TForm1 : public QWidget, public Ui_TForm1 {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Calculate: reads Edit1, Edit2, Edit3, solves, shows the result in
    // Label4. An error ends it before Label4 changes.
    void proc007();

    // Finish: closes the main window through Form1, which ends the program.
    void Button2Click();

    // The handlers the layout may name in a button's OnClick.
    static const std::array<roots::ui::ClickHandler<TForm1>, 2> kClickHandlers;

protected:
    bool event(QEvent* event) override;

private:
    void ApplyWindowFont();

    bool outerSizeFitted_ = false;
};

// The main window; set while it exists.
extern TForm1* Form1;

// The values the calculations write: a, b, c, x1, x2.
extern roots::RootValues Values;

namespace roots::ui {

// The designed window: outer size, and the font height at 96 dots per inch
// with the height it measured ("0" in the window font) when laid out.
inline constexpr int kDesignedOuterWidth = 502;
inline constexpr int kDesignedOuterHeight = 379;
inline constexpr int kDesignedFontPixels = 20;
inline constexpr int kDesignedDotsPerInch = 96;
inline constexpr int kDesignedTextHeight = 24;

// The window font's pixel height on a display of dotsPerInch, rounded to the
// nearest pixel.   96 -> 20, 120 -> 25, 144 -> 30, 100 -> 21 (20.83)
int ScaledFontPixels(int dotsPerInch);

// The window font for a display of dotsPerInch: the desktop's sans-serif,
// semi-condensed, at ScaledFontPixels(dotsPerInch).
QFont WindowFont(int dotsPerInch);

// A control's rectangle when the font measures measuredHeight instead of the
// designed 24: left and top scale, and width and height become the scaled
// right and bottom edges less the scaled left and top, each rounded to the
// nearest pixel (halves away from zero).
//   (88, 48, 21, 24) at 24 -> unchanged;  at 30 -> (110, 60, 26, 30)
QRect ScaledControlRect(const QRect& designed, int measuredHeight);

}  // namespace roots::ui
