// Unit1: the main window class TForm1, its one instance Form1 and the values
// of the calculation.
//
// The window's description (form/form.h) creates the nine controls into the
// fields of the same names and binds Button1's click to proc007 and Button2's
// click to Button2Click. Both handlers run under the error guard; neither
// catches.
#pragma once

#include "solver/roots.h"
#include "ui/action_button.h"
#include "ui/click_binding.h"
#include "ui/coefficient_box.h"
#include "ui/result_area.h"
#include "form/form.h"

#include <QFont>
#include <QLabel>
#include <QSize>
#include <QWidget>

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Calculate: reads Edit1, Edit2, Edit3, solves, shows the result in
    // Label4. An error ends it before Label4 changes.
    void proc007();

    // Finish: closes the main window through Form1, which ends the program.
    void Button2Click();

    roots::ui::CoefficientBox* Edit1 = nullptr;
    roots::ui::CoefficientBox* Edit2 = nullptr;
    roots::ui::CoefficientBox* Edit3 = nullptr;
    roots::ui::ActionButton* Button1 = nullptr;
    roots::ui::ActionButton* Button2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    roots::ui::ResultArea* Label4 = nullptr;

    // The handlers the layout may name in a button's OnClick.
    static const std::array<roots::ui::ClickHandler<TForm1>, 2> kClickHandlers;

protected:
    bool event(QEvent* event) override;

private:
    // The control of that name, of that class; the window cannot be built
    // from a layout that lacks it (std::runtime_error).
    template <typename Widget>
    Widget* Field(std::string_view name) const {
        auto* widget = findChild<Widget*>(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())),
                                          Qt::FindDirectChildrenOnly);
        if (widget == nullptr) throw std::runtime_error("the layout has no control " + std::string(name));
        return widget;
    }

    void CreateControls();
    void ApplyWindowFont();

    // The outer size, frame included, once the font is known.
    QSize outerSize_;
    bool outerSizeFitted_ = false;
};

// The main window; set while it exists.
extern TForm1* Form1;

// The values the calculations write: a, b, c, x1, x2.
extern roots::RootValues Values;

namespace roots::ui {

// The window font for a display of dotsPerInch: the desktop's sans-serif,
// semi-condensed, at the layout's rule for that density.
QFont WindowFont(int dotsPerInch);

}  // namespace roots::ui
