// The window's description and the rules every edition follows.
#include "form/form.h"
#include "form/rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace roots::form {
namespace {

bool Overlap(const Rect& a, const Rect& b) {
    return a.left < b.right() && b.left < a.right() && a.top < b.bottom() && b.top < a.bottom();
}

// Frame and title bar as the editions draw them at 96 dots per inch at most:
// what the outer size holds besides the client area.
constexpr int kFrameWidth = 8;
constexpr int kFrameHeight = 31;

TEST(FormLayout, TheNineControlsStandApartInsideTheClientArea) {
    const Form& form = MainWindow();
    ASSERT_EQ(form.controls.size(), 9u);
    for (std::size_t i = 0; i < form.controls.size(); ++i) {
        const Control& control = form.controls[i];
        EXPECT_GE(control.rect.left, 0) << control.name;
        EXPECT_LE(control.rect.right(), form.outer.width - kFrameWidth) << control.name;
        EXPECT_LE(control.rect.bottom(), form.outer.height - kFrameHeight) << control.name;
        for (std::size_t j = i + 1; j < form.controls.size(); ++j) {
            EXPECT_FALSE(Overlap(control.rect, form.controls[j].rect)) << control.name << " " << form.controls[j].name;
        }
    }
}

TEST(FormLayout, EachCaptionStandsLeftOfItsBoxOnTheSameTopLine) {
    const Form& form = MainWindow();
    int captions = 0;
    for (const Control& control : form.controls) {
        if (control.kind != ControlKind::kLabel) continue;
        const Control* box = FindControl(form, control.names);
        ASSERT_NE(box, nullptr) << control.name;
        EXPECT_EQ(box->kind, ControlKind::kEdit);
        EXPECT_EQ(control.rect.top, box->rect.top) << control.name;
        EXPECT_LE(control.rect.right(), box->rect.left) << control.name;
        ++captions;
    }
    EXPECT_EQ(captions, 3);
}

TEST(FormFocus, TabVisitsTheBoxesThenTheButtonsAndNoLabel) {
    const Form& form = MainWindow();
    std::vector<std::string> order;
    for (const Control* control : TabOrder(form)) order.emplace_back(control->name);
    EXPECT_EQ(order, (std::vector<std::string>{"Edit1", "Edit2", "Edit3", "Button1", "Button2"}));
    for (const Control& control : form.controls) {
        EXPECT_EQ(TakesFocus(control.kind), control.tabOrder >= 0) << control.name;
    }
    EXPECT_FALSE(TakesFocus(ControlKind::kLabel));
    EXPECT_FALSE(TakesFocus(ControlKind::kResultArea));
}

TEST(FormFocus, TabAndShiftTabWrapRoundAndStartFromTheWindowItself) {
    struct Row {
        std::string_view from;
        bool backward;
        std::string_view to;
    };
    const Row rows[] = {
        {"Edit1", false, "Edit2"},   {"Edit3", false, "Button1"}, {"Button2", false, "Edit1"},
        {"Edit1", true, "Button2"},  {"Button1", true, "Edit3"},
        {"TForm1", false, "Edit1"},  {"TForm1", true, "Button2"},  // the window: to the first or the last
        {"Label2", false, "Edit1"},  // a label is not in the order
    };
    for (const Row& row : rows) {
        EXPECT_EQ(NextInTabOrder(MainWindow(), row.from, row.backward).name, row.to)
            << row.from << (row.backward ? " Shift+Tab" : " Tab");
    }
}

TEST(FormFocus, OnlyAMouseClickKeepsTheBoxFromSelectingItsText) {
    EXPECT_FALSE(SelectsAllOnFocus(FocusCause::kMouseClick));
    EXPECT_TRUE(SelectsAllOnFocus(FocusCause::kKeyboard));
    EXPECT_TRUE(SelectsAllOnFocus(FocusCause::kWindowActivated));
    EXPECT_TRUE(SelectsAllOnFocus(FocusCause::kProgram));
}

TEST(FormKeys, WhatAKeyDoesAtTheFocusedControl) {
    struct Row {
        ControlKind at;
        Key key;
        Modifiers modifiers;
        KeyAction action;
    };
    const Modifiers none{}, shift{true, false, false}, control{false, true, false}, alt{false, false, true};
    const Row rows[] = {
        {ControlKind::kEdit, Key::kTab, none, KeyAction::kFocusNext},
        {ControlKind::kButton, Key::kTab, shift, KeyAction::kFocusPrevious},
        {ControlKind::kEdit, Key::kTab, control, KeyAction::kControlsOwn},
        {ControlKind::kEdit, Key::kTab, alt, KeyAction::kControlsOwn},
        {ControlKind::kButton, Key::kEnter, none, KeyAction::kClick},
        {ControlKind::kButton, Key::kEnter, shift, KeyAction::kNothing},
        {ControlKind::kButton, Key::kEnter, control, KeyAction::kNothing},
        {ControlKind::kButton, Key::kEnter, alt, KeyAction::kNothing},
        {ControlKind::kEdit, Key::kEnter, none, KeyAction::kNothing},  // no default button
        {ControlKind::kButton, Key::kSpace, none, KeyAction::kClick},
        {ControlKind::kEdit, Key::kSpace, none, KeyAction::kControlsOwn},  // typed
        {ControlKind::kEdit, Key::kEscape, none, KeyAction::kNothing},     // no cancel button
        {ControlKind::kButton, Key::kEscape, none, KeyAction::kNothing},
        {ControlKind::kEdit, Key::kOther, none, KeyAction::kControlsOwn},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(KeyActionAt(row.at, row.key, row.modifiers), row.action)
            << "kind " << static_cast<int>(row.at) << " key " << static_cast<int>(row.key);
    }
}

TEST(FormScaling, FontPixelsForTheDisplay) {
    struct Row {
        int dotsPerInch, pixels;
    };
    const Row rows[] = {{96, 20}, {120, 25}, {144, 30}, {192, 40},
                        {100, 21},   // 20.83 rounds up
                        {108, 23},   // 22.5: a half rounds up
                        {92, 19}};   // 19.17 rounds down
    for (const Row& row : rows) EXPECT_EQ(ScaledFontPixels(MainWindow().font, row.dotsPerInch), row.pixels) << row.dotsPerInch;
}

TEST(FormScaling, RectanglesScaleByTheirEdges) {
    struct Row {
        Rect designed;
        int measured;
        Rect scaled;
    };
    const Row rows[] = {
        {{88, 48, 21, 24}, 24, {88, 48, 21, 24}},
        {{88, 48, 21, 24}, 30, {110, 60, 26, 30}},
        // The edges are scaled, not the size: 113 alone would give 141.25,
        // but the right edge 425 gives 531.25 -> 531, less 390.
        {{312, 176, 113, 25}, 30, {390, 220, 141, 31}},
        {{312, 176, 113, 25}, 36, {468, 264, 170, 38}},
        {{48, 192, 249, 137}, 13, {26, 104, 135, 74}},
        {{1, 3, 5, 7}, 12, {1, 2, 2, 3}},  // halves round up
        {{128, 48, 129, 32}, 23, {123, 46, 123, 31}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ScaledRect(row.designed, row.measured, 24), row.scaled) << row.measured;
    }
}

// At 144 and 192 dots per inch the font measures 36 and 48 (and anything in
// between on other faces): the window grows with its controls, which all stay
// whole inside it; its position stays.
TEST(FormScaling, TheWholeWindowScalesSoThatEveryControlStaysWhole) {
    const Form& form = MainWindow();
    for (const int measured : {24, 29, 30, 36, 41, 48}) {
        const Rect outer = ScaledOuterRect(form, measured);
        EXPECT_EQ(outer.left, form.outer.left);
        EXPECT_EQ(outer.top, form.outer.top);
        for (const Control& control : form.controls) {
            const Rect scaled = ScaledControlRect(form, control, measured);
            EXPECT_LE(scaled.right(), outer.width - kFrameWidth) << control.name << " at " << measured;
            EXPECT_LE(scaled.bottom(), outer.height - kFrameHeight) << control.name << " at " << measured;
        }
    }
    EXPECT_EQ(ScaledOuterRect(form, 36), (Rect{297, 143, 753, 569}));
    EXPECT_EQ(ScaledOuterRect(form, 48), (Rect{297, 143, 1004, 758}));
}

// A lower-casing no platform has: ASCII letters only, so that the rule's own
// part (what is cut, which character keeps its case) shows.
void AsciiLower(std::u16string& text) {
    for (char16_t& c : text) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    }
}

TEST(FormApplicationTitle, FileNameCutAtItsFirstDotAndLowerCasedAfterTheFirstCharacter) {
    struct Row {
        std::u16string_view path;
        char16_t separator;
        std::u16string_view title;
    };
    const Row rows[] = {
        {u"D:\\Work\\ROOTS.EXE", u'\\', u"Roots"},
        {u"/usr/bin/roots", u'/', u"roots"},
        {u"/home/u/calc.old.bin", u'/', u"calc"},
        {u"/tmp/.hidden", u'/', u""},
        {u"roots", u'/', u"roots"},                      // no separator at all
        {u"C:\\a/b\\RUN.exe", u'\\', u"Run"},           // only its own separator counts
        {u"/x/A", u'/', u"A"},
        {std::u16string_view(u"/x/AB\0CD", 8), u'/', u"Ab"},  // cut at a NUL
        {u"/x/\U0001D400BC", u'/', u"\U0001D400bc"},    // a surrogate pair is one character
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ApplicationTitleFromPath(row.path, row.separator, AsciiLower), std::u16string(row.title));
    }
}

}  // namespace
}  // namespace roots::form
