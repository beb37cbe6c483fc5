#pragma once

// The controls a window is built from, laid out by alignment and anchors, painting with
// our canvases and receiving the pointer as the game expects of a desktop window.

#include <QRegion>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "platform/Graphics.h"

class TObject {
  public:
    virtual ~TObject() = default;
};

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

enum TAnchorKind : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = unsigned;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

enum TShiftFlag : unsigned {
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32
};
using TShiftState = unsigned;

// Colours of the desktop's palette, looked up when painting.
enum class TSystemColor { clBtnFace, clWindowText, clBtnHighlight, clBtnShadow };
using TPaletteColor = std::variant<TColor, TSystemColor>;
using enum TSystemColor;

struct TFont {
    std::string Name;
    int Height = 0;  // pixels
    bool Bold = false;
    TPaletteColor Color = clWindowText;
};

enum class TBevelCut { bvNone, bvRaised };
enum class TBevelStyle { bsLowered, bsRaised };

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;

class TWinControl;
class TForm;

class TControl : public QWidget, public TObject {
  public:
    explicit TControl(TWinControl* parent);

    std::string Name;
    int Tag = 0;
    TAlign Align = TAlign::alNone;
    TAnchors Anchors = akLeft | akTop;
    TPaletteColor Color = clBtnFace;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

    int Left() const { return x(); }
    int Top() const { return y(); }
    int Width() const { return width(); }
    int Height() const { return height(); }
    TRect ClientRect() const { return {0, 0, width(), height()}; }
    TRect BoundsRect() const { return {x(), y(), x() + width(), y() + height()}; }

    // Placing a control lays out its parent and its own children again at once.
    void SetBounds(int left, int top, int width, int height);
    void SetWidth(int width) { SetBounds(x(), y(), width, height()); }
    void SetHeight(int height) { SetBounds(x(), y(), width(), height); }
    void SetVisible(bool visible) { setVisible(visible); }

    // The font of its own, or else its parent's.
    const TFont& Font() const;
    void SetFont(const TFont& font);
    // The text the control shows, repainted at once when it changes.
    const std::string& Caption() const { return caption_; }
    virtual void SetCaption(const std::string& caption);

    // Repaints at once when the window is on screen; otherwise does nothing.
    virtual void Refresh();

    TWinControl* Parent() const { return parent_; }
    TForm* OwnerForm();

  protected:
    QColor Resolve(const TPaletteColor& color) const;
    QFont QtFont() const;
    virtual void Resized() {}

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    TWinControl* parent_;
    std::optional<TFont> font_;
    std::string caption_;
};

// A control that holds others and places the aligned ones.
class TWinControl : public TControl {
  public:
    explicit TWinControl(TWinControl* parent);

    // Window code sets this as it builds its windows, but nothing reads it: Qt paints every
    // control into the window's back buffer before it reaches the screen, so all controls
    // are double buffered whatever it says.
    bool DoubleBuffered = false;

    // Places the aligned children: top, bottom, left, right, then the one that takes the rest.
    void Realign();

  protected:
    void Resized() override;

  private:
    bool aligning_ = false;
    QSize placedFor_;
};

class TPanel : public TWinControl {
  public:
    using TWinControl::TWinControl;
    TBevelCut BevelOuter = TBevelCut::bvRaised;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

class TPaintBox : public TControl {
  public:
    explicit TPaintBox(TWinControl* parent);
    TCanvas Canvas;
    TNotifyEvent OnPaint;

    // When the box last painted one bitmap stretched over it, repaints only the part that
    // shows what has been drawn on the bitmap since; otherwise, or when the box has another
    // size now, repaints it whole. Either way the paint handler has run on return.
    void Refresh() override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::optional<QRegion> ChangedPart() const;
    QRect ShownPart(const TRect& drawn) const;
    void NotePainted(std::optional<TStretchedCopy> copy, bool upToDate);

    // What the box shows on screen, and the bitmap's generation it shows.
    std::optional<TStretchedCopy> shown_;
    std::uint64_t shownGeneration_ = 0;
    bool refreshing_ = false;
};

// A label is as wide as its text, at least as high, and keeps its left edge.
class TLabel : public TControl {
  public:
    using TControl::TControl;
    void SetCaption(const std::string& caption) override;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// A box outline, light on the top and left edges and dark on the others; its inside
// shows what lies beneath.
class TBevel : public TControl {
  public:
    using TControl::TControl;
    TBevelStyle Style = TBevelStyle::bsLowered;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// Holds a picture; never painted in this program, as it stays hidden.
class TImage : public TControl {
  public:
    using TControl::TControl;
    TBitmap Picture;
    // Loads the picture, and with AutoSize takes its size.
    bool LoadPicture(const char* path, bool autoSize);
};
