#include "form/form.h"

#include <algorithm>
#include <array>

namespace roots::form {
namespace {

// The layout. Label4, the result area, is 249 x 137: five lines of 24 pixels
// and the top 17 of a sixth. The boxes' 32 is the automatic height of a
// single-line box in this font: the 24 of its text and eight border pixels.
constexpr std::array<Control, 9> kControls = {{
    {"Label1", ControlKind::kLabel, {88, 48, 21, 24}, "a=", -1, "", "Edit1"},
    {"Label2", ControlKind::kLabel, {88, 88, 22, 24}, "b=", -1, "", "Edit2"},
    {"Label3", ControlKind::kLabel, {88, 128, 21, 24}, "c=", -1, "", "Edit3"},
    {"Label4", ControlKind::kResultArea, {48, 192, 249, 137}, "", -1, "", ""},
    {"Edit1", ControlKind::kEdit, {128, 48, 129, 32}, "1", 0, "", ""},
    {"Edit2", ControlKind::kEdit, {128, 88, 129, 32}, "10", 1, "", ""},
    {"Edit3", ControlKind::kEdit, {128, 128, 129, 32}, "3", 2, "", ""},
    {"Button1", ControlKind::kButton, {312, 176, 113, 25}, "Рассчитать", 3, "proc007", ""},
    {"Button2", ControlKind::kButton, {312, 216, 113, 25}, "Завершить", 4, "Button2Click", ""},
}};

constexpr Form kMainWindow = {
    "TForm1",
    "Расчет корней квадратного уравнения",
    {297, 143, 502, 379},
    {"MS Sans Serif", 20, 96, 24},
    kControls,
    "Результат",
};

}  // namespace

const Form& MainWindow() { return kMainWindow; }

const Control* FindControl(const Form& form, std::string_view name) {
    for (const Control& control : form.controls) {
        if (control.name == name) return &control;
    }
    return nullptr;
}

std::vector<const Control*> TabOrder(const Form& form) {
    std::vector<const Control*> order;
    for (const Control& control : form.controls) {
        if (control.tabOrder >= 0) order.push_back(&control);
    }
    std::sort(order.begin(), order.end(),
              [](const Control* a, const Control* b) { return a->tabOrder < b->tabOrder; });
    return order;
}

const Control& NextInTabOrder(const Form& form, std::string_view from, bool backward) {
    const std::vector<const Control*> order = TabOrder(form);
    const std::size_t count = order.size();
    std::size_t at = backward ? 0 : count - 1;  // from outside the order: to the first or the last
    for (std::size_t i = 0; i < count; ++i) {
        if (order[i]->name == from) at = i;
    }
    return *order[backward ? (at + count - 1) % count : (at + 1) % count];
}

}  // namespace roots::form
