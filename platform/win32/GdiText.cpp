#include "platform/win32/GdiText.h"

#include <algorithm>
#include <cstddef>

#include "platform/win32/Extents.h"

namespace {

// A text's extent and its line's height, in device pixels of the font selected into `dc`.
SIZE LayoutSize(HDC dc, const std::wstring& text) {
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    return {size.cx, std::max(size.cy, metrics.tmHeight)};
}

// The smallest rectangle of a mask's pixels that holds every covered one and the layout box.
TRect InkAndBox(const TPixelView& drawn, const TRect& box) {
    TRect bounds = box;
    for (int y = 0; y < drawn.Height; ++y) {
        const std::uint32_t* row = drawn.Row(y);
        for (int x = 0; x < drawn.Width; ++x) {
            if (row[x] & 0xFFFFFF) {
                bounds = {std::min(bounds.Left, x), std::min(bounds.Top, y),
                          std::max(bounds.Right, x + 1), std::max(bounds.Bottom, y + 1)};
            }
        }
    }
    return bounds;
}

}  // namespace

TTextSize TGdiText::Measure(const TFont& font, const std::string& text) {
    const TMemoryDc dc(CreateCompatibleDC(nullptr));
    if (!dc) {
        return {};
    }
    SelectObject(dc.get(), FontFor(font, 1.0));
    const SIZE size = LayoutSize(dc.get(), Widen(text));
    return {static_cast<int>(size.cx), static_cast<int>(size.cy)};
}

// GDI draws the text in white on black, with its edges smoothed in grey rather than in
// ClearType's colours, so that any one channel of a pixel is how much of it the glyphs cover.
TTextMask TGdiText::Rasterise(const TFont& font, double ratio, const std::string& text) {
    const std::wstring wide = Widen(text);
    const TMemoryDc measuring(CreateCompatibleDC(nullptr));
    if (!measuring) {
        return {};
    }
    const HFONT handle = FontFor(font, ratio);
    SelectObject(measuring.get(), handle);
    const SIZE layout = LayoutSize(measuring.get(), wide);
    // Glyphs may reach beyond their layout box, as an f's hook or an italic's slant do, though
    // never by half a line.
    const int margin = std::max<int>(1, layout.cy / 2);
    std::optional<TDib> dib = TDib::Make(layout.cx + 2 * margin, layout.cy + 2 * margin);
    if (!dib) {
        return {};
    }
    const TPixelView drawn = dib->View();
    std::fill_n(drawn.Data, static_cast<std::size_t>(drawn.Stride) * drawn.Height, 0);
    SelectObject(dib->Dc(), handle);
    SetBkMode(dib->Dc(), TRANSPARENT);
    SetTextColor(dib->Dc(), RGB(255, 255, 255));
    TextOutW(dib->Dc(), margin, margin, wide.c_str(), static_cast<int>(wide.size()));
    GdiFlush();

    const TRect box{margin, margin, margin + static_cast<int>(layout.cx),
                    margin + static_cast<int>(layout.cy)};
    const TRect kept = InkAndBox(drawn, box);
    TTextMask mask;
    mask.Width = kept.Width();
    mask.Height = kept.Height();
    mask.Origin = {box.Left - kept.Left, box.Top - kept.Top};
    mask.Advance = static_cast<int>(layout.cx);
    mask.LineHeight = static_cast<int>(layout.cy);
    mask.Coverage.reserve(static_cast<std::size_t>(mask.Width) * mask.Height);
    for (int y = kept.Top; y < kept.Bottom; ++y) {
        const std::uint32_t* row = drawn.Row(y);
        for (int x = kept.Left; x < kept.Right; ++x) {
            mask.Coverage.push_back(static_cast<std::uint8_t>(row[x] >> 8));  // green
        }
    }
    return mask;
}

// A font's height is the height of its characters' cell without the leading, in logical
// pixels, as the window was designed; GDI takes it as a negative height. MS Sans Serif is a
// bitmap font drawn for a few small sizes, which turns coarse at 150 % and 200 %; Microsoft
// Sans Serif is its outline successor with the same shapes and metrics, and every Windows has
// it.
HFONT TGdiText::FontFor(const TFont& font, double ratio) {
    const int height = std::max(1, ToDevice(font.Height, ratio));
    const auto key = std::make_tuple(font.Name, height, font.Bold);
    if (const auto found = fonts_.find(key); found != fonts_.end()) {
        return found->second.get();
    }
    TFontHandle created(CreateFontW(
        -height, 0, 0, 0, font.Bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
        OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
        Widen(font.Name == "MS Sans Serif" ? "Microsoft Sans Serif" : font.Name).c_str()));
    const HFONT handle = created.get();
    fonts_.emplace(key, std::move(created));
    return handle;
}
