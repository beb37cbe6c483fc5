#pragma once

// What the backend's parts share of GDI: its objects, each freed by its owner, and the
// bitmaps of 32-bit pixels that the window's frame and the text are drawn into.

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "platform/Graphics.h"

struct TDeleteDc {
    void operator()(HDC dc) const { DeleteDC(dc); }
};
struct TDeleteGdiObject {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
using TMemoryDc = std::unique_ptr<std::remove_pointer_t<HDC>, TDeleteDc>;
using TBitmapHandle = std::unique_ptr<std::remove_pointer_t<HBITMAP>, TDeleteGdiObject>;
using TFontHandle = std::unique_ptr<std::remove_pointer_t<HFONT>, TDeleteGdiObject>;

// A top-down DIB section of 32-bit pixels, 0x00RRGGBB as GDI writes them, selected into a
// memory device context of its own, through which GDI draws into it and copies from it. GDI
// may put off what it draws until GdiFlush, so the pixels are read or written directly only
// after that.
class TDib {
  public:
    // Nothing when GDI cannot make it, as for a size whose bytes a 32-bit count cannot hold,
    // which GDI counts in.
    static std::optional<TDib> Make(int width, int height);

    HDC Dc() const { return dc_.get(); }
    TPixelView View() const { return {bits_, width_, width_, height_}; }

  private:
    TDib() = default;

    // Declared before the context, so that the context lets go of it before it is deleted.
    TBitmapHandle bitmap_;
    TMemoryDc dc_;
    std::uint32_t* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

// UTF-8 to the UTF-16 of Windows' wide calls.
std::wstring Widen(const std::string& text);
