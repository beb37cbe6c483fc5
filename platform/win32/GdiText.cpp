#include "platform/win32/GdiText.h"

#include <algorithm>
#include <cstddef>

#include "platform/Desktop.h"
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
    const Font held = FontFor(font, 1.0);
    SelectObject(dc.get(), held.get());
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
    const Font held = FontFor(font, ratio);
    const HFONT handle = held.get();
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
// pixels, as the window was designed; GDI takes it as a negative height, of one device pixel
// at least, however small the ratio. Windows has the first family of every font the window
// names; where it lacks a family, GDI's font mapper picks one of its kind.
TGdiText::Font TGdiText::FontFor(const TFont& font, double ratio) {
    const int height = std::max(1, ToDevice(font.Height, ratio));
    return fonts_.Of(std::make_tuple(font.Name, height, font.Bold), [&] {
        const TFontFamilies design = FamiliesOf(font.Name);
        const std::string family = design.Families.empty() ? "" : design.Families.front();
        const DWORD kind = design.Kind == TFontKind::Serif ? FF_ROMAN : FF_SWISS;
        return Font(CreateFontW(-height, 0, 0, 0, font.Bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE,
                                FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                                ANTIALIASED_QUALITY, DEFAULT_PITCH | kind, Widen(family).c_str()),
                    TDeleteGdiObject{});
    });
}
