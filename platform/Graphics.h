#pragma once

// Drawing: colours, pens, brushes, canvases and off-screen bitmaps. Colours are exact at
// eight bits per channel, rectangles exclude their right and bottom edges, and nothing
// drawn outside an image changes it.

#include <cstdint>
#include <memory>
#include <optional>

class QImage;
class QPainter;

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
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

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
    // of one source pixel.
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

    // Used by controls: while a control paints, its canvas draws through that painter.
    void BeginPaint(QPainter& painter, const TRect& bounds);
    void EndPaint();

  private:
    friend class TBitmap;
    explicit TCanvas(QImage* image) : image_(image) {}

    template <typename Painting>
    void Paint(Painting&& painting);

    QImage* image_ = nullptr;
    QPainter* painter_ = nullptr;
    TRect paintBounds_;
    TPoint penPosition_;
};

// An off-screen image of 24-bit colour.
class TBitmap {
  public:
    TBitmap();
    ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // A new size fills the whole image with the brush colour; an unchanged one does nothing.
    void SetWidth(int width);
    void SetHeight(int height);

    TCanvas& Canvas() { return canvas_; }
    const TCanvas& Canvas() const { return canvas_; }

    // Loads an image file (a Qt resource path); false when it cannot be read.
    bool LoadFromFile(const char* path);
    const QImage& Image() const { return *image_; }

  private:
    void Resize(int width, int height);

    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<QImage> image_;
    TCanvas canvas_;
};
