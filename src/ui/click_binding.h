// Binds the layout's click handlers by name. A button in the layout names its
// handler in the dynamic property "OnClick" (Unit1.ui: Button1 -> "proc007");
// the form lists the handlers it offers under those names. Each click then
// runs its handler under the error guard, so the guard is in one place for
// every handler and no handler catches anything itself.
//
// (Qt's own <connections> in a .ui call the slot from inside Qt's signal code,
// where an error would have to unwind through Qt's frames.)
#pragma once

#include "ui/handler_guard.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <span>
#include <stdexcept>
#include <string_view>

namespace roots::ui {

inline constexpr char kClickHandlerProperty[] = "OnClick";

template <typename Form>
struct ClickHandler {
    std::string_view name;
    void (Form::*method)();
};

// Throws std::runtime_error when a button names a handler the form lacks: the
// window cannot be built from that layout.
template <typename Form>
void BindClickHandlers(Form* form, std::span<const ClickHandler<Form>> handlers) {
    for (QAbstractButton* button : form->template findChildren<QAbstractButton*>()) {
        const QVariant named = button->property(kClickHandlerProperty);
        if (!named.isValid()) continue;
        const QByteArray name = named.toString().toUtf8();
        const ClickHandler<Form>* found = nullptr;
        for (const ClickHandler<Form>& handler : handlers) {
            if (handler.name == std::string_view(name.constData(), static_cast<std::size_t>(name.size()))) {
                found = &handler;
            }
        }
        if (found == nullptr) {
            throw std::runtime_error("the layout binds " + button->objectName().toStdString() +
                                     " to an unknown handler " + name.toStdString());
        }
        QObject::connect(button, &QAbstractButton::clicked, form,
                         [form, method = found->method] { RunGuarded([&] { (form->*method)(); }); });
    }
}

}  // namespace roots::ui
