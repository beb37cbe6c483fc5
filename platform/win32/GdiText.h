#pragma once

// Text through GDI's fonts: measured in logical pixels, and rasterised into its coverage at a
// window's ratio for the core to colour and blend.

#include <memory>
#include <string>
#include <tuple>
#include <type_traits>

#include "platform/Backend.h"
#include "platform/BoundedCache.h"
#include "platform/win32/Gdi.h"

class TGdiText {
  public:
    TTextSize Measure(const TFont& font, const std::string& text);
    TTextMask Rasterise(const TFont& font, double ratio, const std::string& text);

    // How many fonts GDI keeps made for the texts asked for lately.
    std::size_t FontsKept() const { return fonts_.Size(); }

  private:
    // A font GDI made, deleted once neither the record nor a text being drawn holds it.
    using Font = std::shared_ptr<std::remove_pointer_t<HFONT>>;
    // Enough for every font and height of the window at a few ratios.
    static constexpr std::size_t MostFonts = 32;

    Font FontFor(const TFont& font, double ratio);

    TBoundedCache<std::tuple<std::string, int, bool>, Font, MostFonts> fonts_;
};
