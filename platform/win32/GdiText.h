#pragma once

// Text through GDI's fonts: measured in logical pixels, and rasterised into its coverage at a
// window's ratio for the core to colour and blend.

#include <map>
#include <string>
#include <tuple>

#include "platform/Backend.h"
#include "platform/win32/Gdi.h"

class TGdiText {
  public:
    TTextSize Measure(const TFont& font, const std::string& text);
    TTextMask Rasterise(const TFont& font, double ratio, const std::string& text);

  private:
    HFONT FontFor(const TFont& font, double ratio);

    std::map<std::tuple<std::string, int, bool>, TFontHandle> fonts_;
};
