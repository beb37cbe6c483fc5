#pragma once

// The controls a window is built from, laid out by alignment and anchors, painting with
// our canvases into their window's pixels and receiving the pointer as the game expects
// of a desktop window.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/Backend.h"
#include "platform/Graphics.h"

class TObject {
  public:
    virtual ~TObject() = default;
};

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

enum TAnchorKind : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = unsigned;

using TPaletteColor = std::variant<TColor, TSystemColor>;
using enum TSystemColor;

enum class TBevelCut { bvNone, bvRaised };
enum class TBevelStyle { bsLowered, bsRaised };

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;

class TWinControl;
class TForm;

class TControl : public TObject {
  public:
    // A control made with a parent belongs to it, which deletes it as it goes: make it with
    // new, and never delete it or keep it by value. One made without a parent, a window,
    // belongs to whoever made it.
    explicit TControl(TWinControl* parent);
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    std::string Name;
    int Tag = 0;
    TAlign Align = TAlign::alNone;
    TAnchors Anchors = akLeft | akTop;
    TPaletteColor Color = clBtnFace;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

    int Left() const { return bounds_.Left; }
    int Top() const { return bounds_.Top; }
    int Width() const { return bounds_.Width(); }
    int Height() const { return bounds_.Height(); }
    TRect ClientRect() const { return {0, 0, Width(), Height()}; }
    TRect BoundsRect() const { return bounds_; }

    // Placing a control lays out its parent and its own children again at once.
    void SetBounds(int left, int top, int width, int height);
    void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
    void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
    void SetVisible(bool visible);
    bool Visible() const { return visible_; }
    // Visible, with every control around it, in a window that is shown.
    bool Showing() const;

    // The font of its own, or else its parent's; a font of no height, or none anywhere, is
    // DefaultFontHeight high.
    const TFont& Font() const;
    void SetFont(const TFont& font);
    // The text the control shows, repainted at once when it changes.
    const std::string& Caption() const { return caption_; }
    virtual void SetCaption(const std::string& caption);

    // Repaints at once when the window is on screen; otherwise does nothing. The new
    // pixels are on their way to the screen when it returns.
    virtual void Refresh();

    TWinControl* Parent() const { return parent_; }
    TForm* OwnerForm();
    const TForm* OwnerForm() const;
    // Where the control's top-left pixel lies in its window's client area.
    TPoint WindowOrigin() const;
    // The control's device pixels in its window: its logical edges where the window's grid
    // puts them, or the grid given.
    TRect DeviceBounds() const;
    TRect DeviceBounds(const TDeviceGrid& grid) const;

    // Paints the parts of the target that the control covers, before its children.
    virtual void Paint(const TPaintTarget& target) { (void)target; }
    // Whether its paint sets every one of its pixels, so that nothing beneath it needs
    // painting first.
    virtual bool Opaque() const { return false; }

  protected:
    TColor Resolve(const TPaletteColor& color) const;
    virtual void Resized() {}

  private:
    TWinControl* parent_;
    TRect bounds_;
    bool visible_ = true;
    std::optional<TFont> font_;
    std::string caption_;
};

// A control that holds others and places the aligned ones.
class TWinControl : public TControl {
  public:
    explicit TWinControl(TWinControl* parent);

    // Window code sets this as it builds its windows, but nothing reads it: every control
    // paints into its window's pixels before they reach the screen, so all controls are
    // double buffered whatever it says.
    bool DoubleBuffered = false;

    // Places the aligned children: top, bottom, left, right, then the one that takes the rest.
    void Realign();

    // The controls it holds, in the order they were made; later ones lie on top.
    const std::vector<std::unique_ptr<TControl>>& Controls() const { return controls_; }

  protected:
    void Resized() override;

  private:
    friend class TControl;

    std::vector<std::unique_ptr<TControl>> controls_;
    bool aligning_ = false;
    std::optional<TRect> placedFor_;
};

class TPanel : public TWinControl {
  public:
    using TWinControl::TWinControl;
    TBevelCut BevelOuter = TBevelCut::bvRaised;

    // A panel's caption is a text of the window, as a desktop's own panels' are.
    void SetCaption(const std::string& caption) override;
    void Paint(const TPaintTarget& target) override;
    bool Opaque() const override { return true; }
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

    void Paint(const TPaintTarget& target) override;
    // The paint handler covers the whole box.
    bool Opaque() const override { return static_cast<bool>(OnPaint); }

  private:
    std::optional<std::vector<TRect>> ChangedPart(const TDeviceGrid& grid) const;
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

    void Paint(const TPaintTarget& target) override;
    bool Opaque() const override { return true; }
};

// A box outline, light on the top and left edges and dark on the others; its inside
// shows what lies beneath.
class TBevel : public TControl {
  public:
    using TControl::TControl;
    TBevelStyle Style = TBevelStyle::bsLowered;

    void Paint(const TPaintTarget& target) override;
};

// Holds a picture; never painted in this program, as it stays hidden.
class TImage : public TControl {
  public:
    using TControl::TControl;
    TBitmap Picture;
    // Loads the picture, and with AutoSize takes its size.
    bool LoadPicture(const char* path, bool autoSize);
};
