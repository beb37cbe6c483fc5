#pragma once

// A window's definition as data: one row per control, in the order they are created,
// with the field of the form class that refers to it, its parent, placement, design
// bounds, settings and the handlers bound to its events. The kind of a control is the
// type of its field.

#include <span>
#include <stdexcept>
#include <string>
#include <variant>

#include "platform/Forms.h"

struct TDesignBounds {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

template <typename Form>
struct TControlDefinition {
    using Field = std::variant<std::monostate, TPanel * Form::*, TPaintBox * Form::*,
                               TLabel * Form::*, TBevel * Form::*, TImage * Form::*>;
    using NotifyHandler = void (Form::*)(TObject*);
    using MouseMoveHandler = void (Form::*)(TObject*, TShiftState, int, int);
    using MouseHandler = void (Form::*)(TObject*, TMouseButton, TShiftState, int, int);

    const char* Name;
    Field Control{};  // empty for the form itself
    const char* Parent = nullptr;
    TAlign Align = TAlign::alNone;
    TAnchors Anchors = akLeft | akTop;
    TDesignBounds Bounds{};

    const char* Caption = nullptr;
    std::optional<TFont> Font{};
    TPaletteColor Color = clBtnFace;
    TBevelCut BevelOuter = TBevelCut::bvRaised;
    TBevelStyle BevelStyle = TBevelStyle::bsLowered;
    bool Visible = true;
    bool AutoSize = false;
    int Tag = 0;
    const char* Picture = nullptr;
    const char* Icon = nullptr;
    TSizeConstraints Constraints{};

    NotifyHandler OnCreate = nullptr;
    NotifyHandler OnResize = nullptr;
    NotifyHandler OnDestroy = nullptr;
    NotifyHandler OnPaint = nullptr;
    MouseMoveHandler OnMouseMove = nullptr;
    MouseHandler OnMouseUp = nullptr;
};

namespace definition_detail {

template <typename Form>
TNotifyEvent Bind(Form& form, void (Form::*handler)(TObject*)) {
    if (!handler) {
        return {};
    }
    return [&form, handler](TObject* sender) { (form.*handler)(sender); };
}

template <typename Form, typename Row>
void ApplyCommonSettings(Form& form, TControl& control, const Row& row) {
    control.Name = row.Name;
    control.Tag = row.Tag;
    control.Align = row.Align;
    control.Anchors = row.Anchors;
    control.Color = row.Color;
    if (row.Font) {
        control.SetFont(*row.Font);
    }
    control.SetBounds(row.Bounds.Left, row.Bounds.Top, row.Bounds.Width, row.Bounds.Height);
    if (row.Caption) {
        control.SetCaption(row.Caption);
    }
    if (row.OnMouseMove) {
        control.OnMouseMove = [&form, handler = row.OnMouseMove](TObject* s, TShiftState shift,
                                                                 int x, int y) {
            (form.*handler)(s, shift, x, y);
        };
    }
    if (row.OnMouseUp) {
        control.OnMouseUp = [&form, handler = row.OnMouseUp](TObject* s, TMouseButton button,
                                                             TShiftState shift, int x, int y) {
            (form.*handler)(s, button, shift, x, y);
        };
    }
    control.SetVisible(row.Visible);
}

template <typename Form, typename Row>
void ApplyFormSettings(Form& form, const Row& row) {
    form.Name = row.Name;
    form.Color = row.Color;
    if (row.Font) {
        form.SetFont(*row.Font);
    }
    form.SetCaption(row.Caption ? row.Caption : "");
    form.SetConstraints(row.Constraints);
    form.SetDesignBounds(row.Bounds.Left, row.Bounds.Top, row.Bounds.Width, row.Bounds.Height);
    if (row.Icon) {
        form.SetIcon(row.Icon);
    }
    form.OnCreate = Bind(form, row.OnCreate);
    form.OnResize = Bind(form, row.OnResize);
    form.OnDestroy = Bind(form, row.OnDestroy);
}

inline void ApplyKindSettings(TControl&, const auto&) {}

inline void ApplyKindSettings(TPanel& panel, const auto& row) {
    panel.BevelOuter = row.BevelOuter;
}

inline void ApplyKindSettings(TBevel& bevel, const auto& row) {
    bevel.Style = row.BevelStyle;
}

inline void ApplyKindSettings(TImage& image, const auto& row) {
    if (row.Picture && !image.LoadPicture(row.Picture, row.AutoSize)) {
        throw std::runtime_error(std::string("the window's picture is missing: ") + row.Picture);
    }
}

}  // namespace definition_detail

// Builds the form's controls from its definition and lays them out.
template <typename Form>
void LoadForm(Form& form, std::span<const TControlDefinition<Form>> rows) {
    using namespace definition_detail;
    for (const auto& row : rows) {
        if (std::holds_alternative<std::monostate>(row.Control)) {
            ApplyFormSettings(form, row);
            continue;
        }
        // A row without a parent belongs to the form; a parent the definition names must be a
        // control that holds others, made by a row before, or the definition is wrong.
        TWinControl* parent = &form;
        if (row.Parent) {
            parent = dynamic_cast<TWinControl*>(form.FindComponent(row.Parent));
            if (!parent) {
                throw std::runtime_error(
                    std::string("the window's definition gives ") + row.Name +
                    " a parent that holds no controls or comes later: " + row.Parent);
            }
        }
        std::visit(
            [&](auto field) {
                if constexpr (!std::is_same_v<decltype(field), std::monostate>) {
                    using Kind =
                        std::remove_pointer_t<std::remove_reference_t<decltype(form.*field)>>;
                    auto* control = new Kind(parent);  // owned by its parent
                    form.*field = control;
                    ApplyKindSettings(*control, row);
                    ApplyCommonSettings(form, *control, row);
                    if constexpr (std::is_same_v<Kind, TPaintBox>) {
                        control->OnPaint = Bind(form, row.OnPaint);
                    }
                }
            },
            row.Control);
    }
    form.Realign();
}
