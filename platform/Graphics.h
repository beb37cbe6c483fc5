#pragma once

// Drawing: colours, pens, brushes, canvases and off-screen bitmaps. Colours are exact at
// eight bits per channel, rectangles exclude their right and bottom edges, and nothing
// drawn outside an image changes it.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct TColor {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
    friend bool operator==(const TColor&, const TColor&) = default;
};

inline constexpr TColor clBlack{0, 0, 0};
inline constexpr TColor clWhite{255, 255, 255};
inline constexpr TColor clNavy{0, 0, 128};

struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// The pixels Left <= x < Right, Top <= y < Bottom.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

// Device pixels lent for painting by whoever owns them: Height rows of Width pixels from the
// top, each row Stride pixels after the one before, each pixel 0xFFRRGGBB. Painting writes
// 0xFF into the top byte, the opacity of systems that read one there.
struct TPixelView {
    std::uint32_t* Data = nullptr;
    int Stride = 0;  // in pixels
    int Width = 0;
    int Height = 0;

    constexpr std::uint32_t* Row(int y) const {
        return Data + static_cast<std::ptrdiff_t>(y) * Stride;
    }
};

// A block of 24-bit pixels, row after row from the top, each as 0xFFRRGGBB: the top byte
// is the opacity of systems that read one there, and every pixel is opaque.
struct TPixels {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Data;

    std::uint32_t* Row(int y) { return Data.data() + static_cast<std::size_t>(y) * Width; }
    const std::uint32_t* Row(int y) const {
        return Data.data() + static_cast<std::size_t>(y) * Width;
    }
    // Gives the block a new size, every pixel of it `fill`.
    void Reset(int width, int height, std::uint32_t fill);
    // The whole block, to paint into as long as it keeps its size.
    TPixelView View() { return {Data.data(), Width, Width, Height}; }
};

inline constexpr std::uint32_t OpaquePixel = 0xFF00'0000;

inline constexpr std::uint32_t PackColor(TColor c) {
    return OpaquePixel | std::uint32_t{c.Red} << 16 | std::uint32_t{c.Green} << 8 | c.Blue;
}

inline constexpr TColor UnpackColor(std::uint32_t pixel) {
    return {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
            static_cast<std::uint8_t>(pixel)};
}

// Pens are always solid and draw by plain copy.
struct TPen {
    TColor Color = clBlack;
    int Width = 1;
};

// Brushes are always solid.
struct TBrush {
    TColor Color = clWhite;
};

class TBitmap;

// The rectangles drawn on a bitmap lately, each under a number that grows with every
// drawing, so that a view showing the bitmap can repaint only what changed since it last
// painted.
class TDrawnRects {
  public:
    std::uint64_t Generation() const { return generation_; }
    // A drawing that changed pixels within the rectangle; an empty one changed nothing.
    void Add(const TRect& rect);
    // Any pixel may have changed, as when the bitmap took a new size.
    void AddWhole();
    // The rectangles drawn after the given generation, or nothing when that is no longer
    // known: too long ago, or the whole bitmap has changed since.
    std::optional<std::vector<TRect>> Since(std::uint64_t generation) const;

  private:
    // A view that falls further behind than this repaints whole.
    static constexpr std::size_t Kept = 32;

    std::uint64_t generation_ = 0;
    std::uint64_t knownAfter_ = 0;  // rects_ holds the drawings after this generation
    std::deque<TRect> rects_;
};

// What a control painted, when its paint was one stretched copy of one bitmap and nothing
// else: enough to tell which part of the control a later drawing on the bitmap changes.
struct TStretchedCopy {
    std::weak_ptr<const TDrawnRects> Drawn;
    TRect Target;         // in the control's pixels
    TRect Device;         // the device pixels of the window it covered
    double Ratio = 1;     // device pixels per control pixel
    int SourceWidth = 0;  // of the bitmap
    int SourceHeight = 0;
};

// Where a window's logical pixels fall on its device pixels, `Ratio` of these to each of
// those. Every edge, counted from the client area's top-left corner, falls on the device edge
// nearest to it, so that rectangles that meet in logical pixels meet in device pixels at every
// ratio; a rectangle's origin and size rounded apart would leave a pixel between them now and
// then. The client area's own right and bottom edges, and those beyond, fall no nearer than
// its last device pixel, which a system that rounds the logical size from the device size can
// put a pixel beyond the nearest edge.
struct TDeviceGrid {
    double Ratio = 1;
    TPoint Extent;        // the client area, in logical pixels
    TPoint DeviceExtent;  // the device pixels the system shows of it

    int X(std::int64_t logical) const;
    int Y(std::int64_t logical) const;
    TRect Of(const TRect& logical) const;
};

// Where a control paints: the device pixels its window lent for this paint, the control's
// rectangle in them, and the parts of it that need painting. Controls are laid out in
// logical pixels, which fall on device pixels by their window's grid.
struct TPaintTarget {
    TPixelView Pixels;
    TPoint Origin;             // the control's top-left device pixel
    TRect Bounds;              // the control's device pixels, clipped to its window
    std::vector<TRect> Parts;  // within Bounds, none overlapping another
    TDeviceGrid Grid;
    TRect ClientRect;     // the control's logical pixels, {0, 0, width, height}
    TPoint WindowOrigin;  // the control's top-left pixel in its window's logical pixels

    // The device pixels of a rectangle or a point of the control's logical pixels: where the
    // window's grid puts them, moved with the control's origin wherever the target puts it.
    TRect ToDevice(const TRect& logical) const;
    TPoint ToDevice(TPoint logical) const;
};

// A drawing surface: the pixels of a bitmap, or a control while it paints itself.
// Its pen and brush persist from call to call.
class TCanvas {
  public:
    // A canvas on no surface draws nothing until a control lends it a painter.
    TCanvas() = default;

    TPen Pen;
    TBrush Brush;

    // Outlines with the pen (a band of its width inside the edges) and fills the rest
    // with the brush.
    void Rectangle(int x1, int y1, int x2, int y2);
    // Copies the whole graphic, opaque and at its own size, with its top-left pixel at (x, y).
    void Draw(int x, int y, const TBitmap& graphic);
    // Copies the graphic scaled into the rectangle, each target pixel taking the colour
    // of one source pixel (see TStretchAxis); on a control, each of its device pixels.
    void StretchDraw(const TRect& rect, const TBitmap& graphic);
    // Copies a rectangle of another bitmap's canvas pixel for pixel (scaled if sizes differ).
    void CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect);
    void MoveTo(int x, int y);
    // A straight line without smoothing; a pen wider than one pixel gives round ends.
    void LineTo(int x, int y);

    // The colour of a pixel of a bitmap canvas, or nothing outside it.
    std::optional<TColor> Pixels(int x, int y) const;
    void SetPixel(int x, int y, TColor color);
    TRect ClipRect() const;
    // Device pixels to each pixel the canvas draws in: its window's while a control paints,
    // 1 on a bitmap.
    double PixelRatio() const { return target_ ? target_->Grid.Ratio : 1; }
    // The device pixels a rectangle of the canvas covers: its window's while a control
    // paints, the rectangle itself on a bitmap.
    TRect ToDevice(const TRect& rect) const { return target_ ? target_->ToDevice(rect) : rect; }

    // Used by controls: while a control paints, its canvas draws onto the target in the
    // control's logical pixels, and only the target's parts are changed. EndPaint tells
    // what was painted when it was one stretched copy of a bitmap.
    void BeginPaint(TPaintTarget target);
    std::optional<TStretchedCopy> EndPaint();

  private:
    friend class TBitmap;
    TCanvas(TPixels* pixels, TDrawnRects* drawn) : pixels_(pixels), drawn_(drawn) {}

    // Records a drawing that changed pixels within `changed` (in the surface's pixels).
    void NoteDrawn(const TRect& changed);

    TPixels* pixels_ = nullptr;
    TDrawnRects* drawn_ = nullptr;
    std::optional<TPaintTarget> target_;
    std::optional<TStretchedCopy> stretched_;
    bool paintedOther_ = false;
    TPoint penPosition_;
};

// An off-screen image of 24-bit colour.
class TBitmap {
  public:
    TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const { return pixels_.Width; }
    int Height() const { return pixels_.Height; }
    // A new size fills the whole image with the brush colour; an unchanged one does nothing.
    void SetWidth(int width);
    void SetHeight(int height);

    TCanvas& Canvas() { return canvas_; }
    const TCanvas& Canvas() const { return canvas_; }

    // Loads a picture from an uncompressed 24- or 32-bit BMP file, or from one built into
    // the program under a name that begins with ":/"; false when it cannot be read.
    bool LoadFromFile(const char* path);
    // Takes the picture from the bytes of an uncompressed 24- or 32-bit BMP file; false,
    // leaving the bitmap as it was, when they hold no such picture.
    bool LoadFromBmp(std::span<const std::uint8_t> bytes);
    // Takes the pixels as its picture, with their size; their Data holds Width × Height.
    void TakePixels(TPixels pixels);
    const TPixels& Pixels() const { return pixels_; }
    // What has been drawn on it lately. A view may keep this after the bitmap is gone; it
    // then no longer locks, and the view repaints whole.
    std::weak_ptr<const TDrawnRects> Drawn() const { return drawn_; }

  private:
    void Resize(int width, int height);

    TPixels pixels_;
    std::shared_ptr<TDrawnRects> drawn_;
    TCanvas canvas_;
};

// Pictures built into the program, looked up by the name LoadFromFile is given. Registering
// keeps a copy of the bytes; it is safe from the static initialisers of any library.
void RegisterBuiltInPicture(const std::string& name, std::span<const std::uint8_t> bmpBytes);
// The bytes registered under the name, or none.
std::span<const std::uint8_t> BuiltInPicture(const std::string& name);
