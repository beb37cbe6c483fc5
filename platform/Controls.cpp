#include "platform/Controls.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/Forms.h"
#include "platform/Stretch.h"

namespace {

// The fonts the window was designed with, and the metric-compatible ones Debian ships.
QString InstalledFamily(const std::string& name) {
    if (name == "MS Sans Serif") {
        return "Liberation Sans";
    }
    if (name == "Times New Roman") {
        return "Liberation Serif";
    }
    return QString::fromStdString(name);
}

void DrawRaisedEdge(QPainter& painter, const QRect& r, const QColor& light, const QColor& dark) {
    painter.fillRect(r.left(), r.top(), r.width(), 1, light);
    painter.fillRect(r.left(), r.top(), 1, r.height(), light);
    painter.fillRect(r.left(), r.bottom(), r.width(), 1, dark);
    painter.fillRect(r.right(), r.top(), 1, r.height(), dark);
}

}  // namespace

TControl::TControl(TWinControl* parent) : QWidget(parent), parent_(parent) {
    // Moves without a button held reach a control only when it tracks the pointer.
    setMouseTracking(true);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    const QSize before = size();
    setGeometry(left, top, std::max(0, width), std::max(0, height));
    if (size() == before) {
        return;
    }
    Resized();
    if (Align != TAlign::alNone && parent_) {
        parent_->Realign();
    }
}

const TFont& TControl::Font() const {
    static const TFont none;
    if (font_) {
        return *font_;
    }
    return parent_ ? parent_->Font() : none;
}

void TControl::SetFont(const TFont& font) {
    font_ = font;
}

void TControl::SetCaption(const std::string& caption) {
    caption_ = caption;
    Refresh();
}

void TControl::Refresh() {
    if (isVisible()) {
        repaint();
    }
}

TForm* TControl::OwnerForm() {
    TControl* control = this;
    while (control->parent_) {
        control = control->parent_;
    }
    return dynamic_cast<TForm*>(control);
}

QColor TControl::Resolve(const TPaletteColor& color) const {
    if (const auto* fixed = std::get_if<TColor>(&color)) {
        return QColor(fixed->Red, fixed->Green, fixed->Blue);
    }
    switch (std::get<TSystemColor>(color)) {
        case clBtnFace:
            return palette().color(QPalette::Window);
        case clWindowText:
            return palette().color(QPalette::WindowText);
        case clBtnHighlight:
            return palette().color(QPalette::Light);
        case clBtnShadow:
            return palette().color(QPalette::Dark);
    }
    return {};
}

QFont TControl::QtFont() const {
    const TFont& font = Font();
    QFont qt(InstalledFamily(font.Name));
    if (font.Height > 0) {
        qt.setPixelSize(font.Height);
    }
    qt.setBold(font.Bold);
    return qt;
}

void TControl::mousePressEvent(QMouseEvent* event) {
    if (TForm* form = OwnerForm()) {
        form->RoutePointer(*event);
    }
}

void TControl::mouseMoveEvent(QMouseEvent* event) {
    if (TForm* form = OwnerForm()) {
        form->RoutePointer(*event);
    }
}

void TControl::mouseReleaseEvent(QMouseEvent* event) {
    if (TForm* form = OwnerForm()) {
        form->RoutePointer(*event);
    }
}

void TControl::mouseDoubleClickEvent(QMouseEvent* event) {
    if (TForm* form = OwnerForm()) {
        form->RoutePointer(*event);
    }
}

TWinControl::TWinControl(TWinControl* parent) : TControl(parent) {}

void TWinControl::Resized() {
    // Children anchored to the right or bottom edge keep their distance to it.
    const QSize now = size();
    if (placedFor_.isValid()) {
        const int dx = now.width() - placedFor_.width();
        const int dy = now.height() - placedFor_.height();
        for (QObject* object : children()) {
            auto* child = dynamic_cast<TControl*>(object);
            if (!child || child->Align != TAlign::alNone) {
                continue;
            }
            const bool right = (child->Anchors & akRight) != 0;
            const bool bottom = (child->Anchors & akBottom) != 0;
            const int left = child->Left() + (right && !(child->Anchors & akLeft) ? dx : 0);
            const int top = child->Top() + (bottom && !(child->Anchors & akTop) ? dy : 0);
            const int width = child->Width() + (right && (child->Anchors & akLeft) ? dx : 0);
            const int height = child->Height() + (bottom && (child->Anchors & akTop) ? dy : 0);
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
    QRect space = rect();
    for (const TAlign pass :
         {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient}) {
        for (QObject* object : children()) {
            auto* child = dynamic_cast<TControl*>(object);
            if (!child || child->Align != pass) {
                continue;
            }
            const int w = child->Width();
            const int h = child->Height();
            switch (pass) {
                case TAlign::alTop:
                    child->SetBounds(space.left(), space.top(), space.width(), h);
                    space.setTop(space.top() + h);
                    break;
                case TAlign::alBottom:
                    child->SetBounds(space.left(), space.bottom() + 1 - h, space.width(), h);
                    space.setBottom(space.bottom() - h);
                    break;
                case TAlign::alLeft:
                    child->SetBounds(space.left(), space.top(), w, space.height());
                    space.setLeft(space.left() + w);
                    break;
                case TAlign::alRight:
                    child->SetBounds(space.right() + 1 - w, space.top(), w, space.height());
                    space.setRight(space.right() - w);
                    break;
                case TAlign::alClient:
                    child->SetBounds(space.left(), space.top(), space.width(), space.height());
                    break;
                case TAlign::alNone:
                    break;
            }
        }
    }
    aligning_ = false;
}

void TPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Resolve(Color));
    if (BevelOuter == TBevelCut::bvRaised) {
        DrawRaisedEdge(painter, rect(), Resolve(clBtnHighlight), Resolve(clBtnShadow));
    }
    if (!Caption().empty()) {
        painter.setFont(QtFont());
        painter.setPen(Resolve(Font().Color));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine,
                         QString::fromStdString(Caption()));
    }
}

TPaintBox::TPaintBox(TWinControl* parent) : TControl(parent) {
    // The paint handler covers the whole box, so nothing beneath needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPaintBox::paintEvent(QPaintEvent* event) {
    if (!OnPaint) {
        return;
    }
    std::vector<TRect> parts;
    for (const QRect& r : event->region()) {
        parts.push_back({r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    }
    QPainter painter(this);
    Canvas.BeginPaint(painter, ClientRect(), std::move(parts));
    OnPaint(this);
    // A paint that covers the whole box, or all that changed, leaves it up to date.
    NotePainted(Canvas.EndPaint(), refreshing_ || (QRegion(rect()) - event->region()).isEmpty());
}

void TPaintBox::Refresh() {
    if (!isVisible()) {
        return;
    }
    if (const auto changed = ChangedPart()) {
        refreshing_ = true;
        repaint(*changed);
        refreshing_ = false;
        if (shown_) {
            return;
        }
        // The handler painted something else than before, so the rest is out of date too.
    }
    repaint();
}

void TPaintBox::NotePainted(std::optional<TStretchedCopy> copy, bool upToDate) {
    const auto drawn = copy ? copy->Drawn.lock() : nullptr;
    const bool sameCopy = shown_ && copy && shown_->Drawn.lock() == drawn &&
                          shown_->Target == copy->Target && shown_->Ratio == copy->Ratio;
    if (!drawn || (!upToDate && !sameCopy) || (refreshing_ && !sameCopy)) {
        shown_.reset();
    } else if (upToDate) {
        shown_ = copy;
        shownGeneration_ = drawn->Generation();
    }
}

std::optional<QRegion> TPaintBox::ChangedPart() const {
    const auto drawn = shown_ ? shown_->Drawn.lock() : nullptr;
    if (!drawn || shown_->Target != ClientRect() || shown_->Ratio != devicePixelRatioF()) {
        return std::nullopt;
    }
    const auto rects = drawn->Since(shownGeneration_);
    if (!rects) {
        return std::nullopt;
    }
    QRegion changed;
    for (const TRect& r : *rects) {
        changed += ShownPart(r);
    }
    // Nothing to repaint is left to a whole repaint, as the handler must still run.
    if (changed.isEmpty()) {
        return std::nullopt;
    }
    return changed;
}

// The pixels of the box that show any of the given bitmap pixels, rounded outward.
QRect TPaintBox::ShownPart(const TRect& drawn) const {
    const TRect target = ToDevicePixels(shown_->Target, shown_->Ratio);
    const TStretchAxis across(shown_->SourceWidth, target.Width());
    const TStretchAxis down(shown_->SourceHeight, target.Height());
    const auto [left, right] = across.TargetsOf(drawn.Left, drawn.Right);
    const auto [top, bottom] = down.TargetsOf(drawn.Top, drawn.Bottom);
    const TRect part = ToLogicalPixels(
        {target.Left + left, target.Top + top, target.Left + right, target.Top + bottom},
        shown_->Ratio);
    return QRect(part.Left, part.Top, part.Width(), part.Height());
}

void TLabel::SetCaption(const std::string& caption) {
    // The height stays as designed: the substitute fonts run a pixel or three shorter than
    // the ones the window was laid out for, and the text keeps its place at the top.
    const QFontMetrics metrics(QtFont());
    SetBounds(Left(), Top(), metrics.horizontalAdvance(QString::fromStdString(caption)),
              std::max(Height(), metrics.height()));
    TControl::SetCaption(caption);
}

void TLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Resolve(Parent() ? Parent()->Color : Color));
    painter.setFont(QtFont());
    painter.setPen(Resolve(Font().Color));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     QString::fromStdString(Caption()));
}

void TBevel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool raised = Style == TBevelStyle::bsRaised;
    const QColor light = Resolve(clBtnHighlight);
    const QColor dark = Resolve(clBtnShadow);
    DrawRaisedEdge(painter, rect(), raised ? light : dark, raised ? dark : light);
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
