#include "platform/Controls.h"

#include <algorithm>

#include "platform/Desktop.h"
#include "platform/Forms.h"
#include "platform/Stretch.h"

namespace {

TBackend* CurrentBackend() {
    return Application ? &Application->Backend() : nullptr;
}

void FillParts(const TPaintTarget& target, const TRect& area, TColor color) {
    const std::uint32_t pixel = PackColor(color);
    for (const TRect& part : target.Parts) {
        const TRect fill = Intersection(part, area);
        for (int y = fill.Top; y < fill.Bottom; ++y) {
            std::fill_n(target.Pixels.Row(y) + fill.Left, fill.Width(), pixel);
        }
    }
}

// A one-pixel edge on each side of the control: light on the top and left, dark on the
// bottom and right.
void DrawRaisedEdge(const TPaintTarget& target, int width, int height, TColor light, TColor dark) {
    FillParts(target, target.ToDevice({0, 0, width, 1}), light);
    FillParts(target, target.ToDevice({0, 0, 1, height}), light);
    FillParts(target, target.ToDevice({0, height - 1, width, height}), dark);
    FillParts(target, target.ToDevice({width - 1, 0, width, height}), dark);
}

// The caption in one line, placed in the box (the control's logical pixels) and cut at its
// edges.
void DrawCaption(const TPaintTarget& target, const TRect& box, const TFont& font, TColor color,
                 TTextAlign align, const std::string& caption) {
    if (!Application || caption.empty()) {
        return;
    }
    const auto mask = Application->TextMask(font, target.Grid.Ratio, caption);
    const TRect device = target.ToDevice(box);
    const TPoint at = PlaceText(*mask, device, align);
    for (const TRect& part : target.Parts) {
        BlendText(target.Pixels, Intersection(part, device), *mask, at, color);
    }
}

// Whether the parts leave no pixel of the bounds out. Parts that only cover it together are
// not recognised, which costs a later refresh no more than a whole repaint.
bool CoversWhole(const std::vector<TRect>& parts, const TRect& bounds) {
    return std::any_of(parts.begin(), parts.end(),
                       [&](const TRect& part) { return Intersection(part, bounds) == bounds; });
}

}  // namespace

TControl::TControl(TWinControl* parent) : parent_(parent) {
    if (parent_) {
        parent_->controls_.emplace_back(this);
    }
}

void TControl::SetBounds(int left, int top, int width, int height) {
    const TRect before = bounds_;
    bounds_ = {left, top, left + std::max(0, width), top + std::max(0, height)};
    if (bounds_ == before) {
        return;
    }
    if (Showing()) {
        TForm* form = OwnerForm();
        const TDeviceGrid grid = form->DeviceGrid();
        const TPoint origin = parent_ ? parent_->WindowOrigin() : TPoint{};
        const TRect old{origin.X + before.Left, origin.Y + before.Top, origin.X + before.Right,
                        origin.Y + before.Bottom};
        form->Invalidate(grid.Of(old));
        form->Invalidate(DeviceBounds(grid));
    }
    if (bounds_.Width() == before.Width() && bounds_.Height() == before.Height()) {
        return;
    }
    Resized();
    if (Align != TAlign::alNone && parent_) {
        parent_->Realign();
    }
}

void TControl::SetVisible(bool visible) {
    if (visible == visible_) {
        return;
    }
    const bool wasShowing = Showing();
    visible_ = visible;
    if (wasShowing || Showing()) {
        OwnerForm()->Invalidate(DeviceBounds());
    }
}

bool TControl::Showing() const {
    const TControl* control = this;
    for (; control->parent_; control = control->parent_) {
        if (!control->visible_) {
            return false;
        }
    }
    const auto* form = dynamic_cast<const TForm*>(control);
    return form && form->Visible() && form->Shown();
}

const TFont& TControl::Font() const {
    static const TFont none{.Name = {}, .Height = DefaultFontHeight};
    if (font_) {
        return *font_;
    }
    return parent_ ? parent_->Font() : none;
}

void TControl::SetFont(const TFont& font) {
    font_ = font;
    if (font_->Height <= 0) {
        font_->Height = DefaultFontHeight;
    }
}

void TControl::SetCaption(const std::string& caption) {
    caption_ = caption;
    Refresh();
}

void TControl::Refresh() {
    if (!Showing()) {
        return;
    }
    const TRect bounds = DeviceBounds();
    OwnerForm()->Repaint(std::span(&bounds, 1));
}

TForm* TControl::OwnerForm() {
    return const_cast<TForm*>(std::as_const(*this).OwnerForm());
}

const TForm* TControl::OwnerForm() const {
    const TControl* control = this;
    while (control->parent_) {
        control = control->parent_;
    }
    return dynamic_cast<const TForm*>(control);
}

TPoint TControl::WindowOrigin() const {
    TPoint origin;
    for (const TControl* control = this; control->parent_; control = control->parent_) {
        origin.X += control->Left();
        origin.Y += control->Top();
    }
    return origin;
}

TRect TControl::DeviceBounds() const {
    const TForm* form = OwnerForm();
    return DeviceBounds(form ? form->DeviceGrid() : TDeviceGrid{});
}

TRect TControl::DeviceBounds(const TDeviceGrid& grid) const {
    const TPoint origin = WindowOrigin();
    return grid.Of({origin.X, origin.Y, origin.X + Width(), origin.Y + Height()});
}

TColor TControl::Resolve(const TPaletteColor& color) const {
    if (const auto* fixed = std::get_if<TColor>(&color)) {
        return *fixed;
    }
    const TSystemColor system = std::get<TSystemColor>(color);
    if (TBackend* backend = CurrentBackend()) {
        if (const std::optional<TColor> chosen = backend->SystemColor(system)) {
            return *chosen;
        }
    }
    return PaletteColor(system);
}

TWinControl::TWinControl(TWinControl* parent) : TControl(parent) {}

void TWinControl::Resized() {
    // Children anchored to the right or bottom edge keep their distance to it.
    const TRect now = ClientRect();
    if (placedFor_) {
        const int dx = now.Width() - placedFor_->Width();
        const int dy = now.Height() - placedFor_->Height();
        for (const auto& child : controls_) {
            if (child->Align != TAlign::alNone) {
                continue;
            }
            const TAnchors anchors = child->Anchors;
            const bool right = (anchors & akRight) != 0;
            const bool bottom = (anchors & akBottom) != 0;
            const int left = child->Left() + (right && !(anchors & akLeft) ? dx : 0);
            const int top = child->Top() + (bottom && !(anchors & akTop) ? dy : 0);
            const int width = child->Width() + (right && (anchors & akLeft) ? dx : 0);
            const int height = child->Height() + (bottom && (anchors & akTop) ? dy : 0);
            child->SetBounds(left, top, width, height);
        }
    }
    placedFor_ = now;
    Realign();
}

void TWinControl::Realign() {
    if (aligning_) {
        return;
    }
    aligning_ = true;
    TRect space = ClientRect();
    for (const TAlign pass :
         {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient}) {
        for (const auto& child : controls_) {
            if (child->Align != pass) {
                continue;
            }
            const int w = child->Width();
            const int h = child->Height();
            switch (pass) {
                case TAlign::alTop:
                    child->SetBounds(space.Left, space.Top, space.Width(), h);
                    space.Top += h;
                    break;
                case TAlign::alBottom:
                    child->SetBounds(space.Left, space.Bottom - h, space.Width(), h);
                    space.Bottom -= h;
                    break;
                case TAlign::alLeft:
                    child->SetBounds(space.Left, space.Top, w, space.Height());
                    space.Left += w;
                    break;
                case TAlign::alRight:
                    child->SetBounds(space.Right - w, space.Top, w, space.Height());
                    space.Right -= w;
                    break;
                case TAlign::alClient:
                    child->SetBounds(space.Left, space.Top, space.Width(), space.Height());
                    break;
                case TAlign::alNone:
                    break;
            }
        }
    }
    aligning_ = false;
}

void TPanel::SetCaption(const std::string& caption) {
    TControl::SetCaption(caption);
    if (TForm* form = OwnerForm(); form && form->NativeWindow()) {
        form->NativeWindow()->SetControlText(Name, caption);
    }
}

void TPanel::Paint(const TPaintTarget& target) {
    FillParts(target, target.Bounds, Resolve(Color));
    if (BevelOuter == TBevelCut::bvRaised) {
        DrawRaisedEdge(target, Width(), Height(), Resolve(clBtnHighlight), Resolve(clBtnShadow));
    }
    DrawCaption(target, ClientRect(), Font(), Resolve(Font().Color), TTextAlign::Centre, Caption());
}

TPaintBox::TPaintBox(TWinControl* parent) : TControl(parent) {}

void TPaintBox::Paint(const TPaintTarget& target) {
    if (!OnPaint) {
        return;
    }
    Canvas.BeginPaint(target);
    OnPaint(this);
    // A paint that covers the whole box, or all that changed, leaves it up to date.
    NotePainted(Canvas.EndPaint(), refreshing_ || CoversWhole(target.Parts, target.Bounds));
}

void TPaintBox::Refresh() {
    if (!Showing()) {
        return;
    }
    TForm* form = OwnerForm();
    const TDeviceGrid grid = form->DeviceGrid();
    if (const auto changed = ChangedPart(grid)) {
        refreshing_ = true;
        form->Repaint(*changed);
        refreshing_ = false;
        if (shown_) {
            return;
        }
        // The handler painted something else than before, so the rest is out of date too.
    }
    const TRect bounds = DeviceBounds(grid);
    form->Repaint(std::span(&bounds, 1));
}

void TPaintBox::NotePainted(std::optional<TStretchedCopy> copy, bool upToDate) {
    const auto drawn = copy ? copy->Drawn.lock() : nullptr;
    const bool sameCopy = shown_ && copy && shown_->Drawn.lock() == drawn &&
                          shown_->Target == copy->Target && shown_->Device == copy->Device &&
                          shown_->Ratio == copy->Ratio;
    if (!drawn || (!upToDate && !sameCopy) || (refreshing_ && !sameCopy)) {
        shown_.reset();
    } else if (upToDate) {
        shown_ = copy;
        shownGeneration_ = drawn->Generation();
    }
}

// The device pixels of the window that show what has been drawn on the bitmap since the box
// last painted it, or nothing when that cannot be told and the box must be painted whole.
std::optional<std::vector<TRect>> TPaintBox::ChangedPart(const TDeviceGrid& grid) const {
    const auto drawn = shown_ ? shown_->Drawn.lock() : nullptr;
    if (!drawn || shown_->Target != ClientRect() || shown_->Ratio != grid.Ratio) {
        return std::nullopt;
    }
    // The box may have moved, or the window's edge with it, since the copy was painted.
    const TPoint origin = WindowOrigin();
    const TRect& target = shown_->Target;
    const TRect device = shown_->Device;
    if (grid.Of({origin.X + target.Left, origin.Y + target.Top, origin.X + target.Right,
                 origin.Y + target.Bottom}) != device) {
        return std::nullopt;
    }
    const auto rects = drawn->Since(shownGeneration_);
    if (!rects) {
        return std::nullopt;
    }
    const TStretchAxis across(shown_->SourceWidth, device.Width());
    const TStretchAxis down(shown_->SourceHeight, device.Height());
    std::vector<TRect> changed;
    for (const TRect& r : *rects) {
        const auto [left, right] = across.TargetsOf(r.Left, r.Right);
        const auto [top, bottom] = down.TargetsOf(r.Top, r.Bottom);
        const TRect part{device.Left + left, device.Top + top, device.Left + right,
                         device.Top + bottom};
        if (part.Width() > 0 && part.Height() > 0) {
            changed.push_back(part);
        }
    }
    // Nothing to repaint is left to a whole repaint, as the handler must still run.
    if (changed.empty()) {
        return std::nullopt;
    }
    return changed;
}

void TLabel::SetCaption(const std::string& caption) {
    // The height stays as designed: the substitute fonts run a pixel or three shorter than
    // the ones the window was laid out for, and the text keeps its place at the top.
    TTextSize size;
    if (TBackend* backend = CurrentBackend()) {
        size = backend->MeasureText(Font(), caption);
    }
    SetBounds(Left(), Top(), size.Width, std::max(Height(), size.Height));
    TControl::SetCaption(caption);
}

void TLabel::Paint(const TPaintTarget& target) {
    FillParts(target, target.Bounds, Resolve(Parent() ? Parent()->Color : Color));
    DrawCaption(target, ClientRect(), Font(), Resolve(Font().Color), TTextAlign::TopLeft,
                Caption());
}

void TBevel::Paint(const TPaintTarget& target) {
    const bool raised = Style == TBevelStyle::bsRaised;
    const TColor light = Resolve(clBtnHighlight);
    const TColor dark = Resolve(clBtnShadow);
    DrawRaisedEdge(target, Width(), Height(), raised ? light : dark, raised ? dark : light);
}

bool TImage::LoadPicture(const char* path, bool autoSize) {
    if (!Picture.LoadFromFile(path)) {
        return false;
    }
    if (autoSize) {
        SetBounds(Left(), Top(), Picture.Width(), Picture.Height());
    }
    return true;
}
