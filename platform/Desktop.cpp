#include "platform/Desktop.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

struct DesignFont {
    std::string_view Name;
    std::array<std::string_view, 3> Families;  // best first; an empty one ends the list
    TFontKind Kind;
};

// MS Sans Serif is a bitmap font drawn for a few small sizes, which turns coarse at 150 % and
// 200 %; Microsoft Sans Serif is its outline successor with the same shapes and metrics, which
// every Windows has. Arial and Liberation Sans, and Liberation Serif for Times New Roman, keep
// the metrics of Windows' fonts, so that the texts take the room they were designed in.
constexpr DesignFont DesignFonts[] = {
    {"MS Sans Serif", {"Microsoft Sans Serif", "Arial", "Liberation Sans"}, TFontKind::SansSerif},
    {"Times New Roman", {"Times New Roman", "Liberation Serif"}, TFontKind::Serif},
};

}  // namespace

TColor PaletteColor(TSystemColor color) {
    switch (color) {
        case TSystemColor::clBtnFace:
            return {240, 240, 240};
        case TSystemColor::clWindowText:
            return clBlack;
        case TSystemColor::clBtnHighlight:
            return clWhite;
        case TSystemColor::clBtnShadow:
            return {160, 160, 160};
    }
    return clBlack;
}

TFontFamilies FamiliesOf(const std::string& fontName) {
    for (const DesignFont& font : DesignFonts) {
        if (font.Name == fontName) {
            TFontFamilies families{{}, font.Kind};
            for (const std::string_view family : font.Families) {
                if (!family.empty()) {
                    families.Families.emplace_back(family);
                }
            }
            return families;
        }
    }
    if (fontName.empty()) {
        return {};
    }
    return {{fontName}, TFontKind::SansSerif};
}

TPoint CentredIn(const TRect& workArea, TPoint outerSize) {
    return {workArea.Left + std::max(0, workArea.Width() - outerSize.X) / 2,
            workArea.Top + std::max(0, workArea.Height() - outerSize.Y) / 2};
}
