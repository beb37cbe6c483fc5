#pragma once

// Text in the window's pixels: the backend rasterises a text into its coverage once, and the
// core colours it and blends it into the frame here, the same on every system.

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "platform/Backend.h"

enum class TTextAlign { TopLeft, Centre };

// Blends the text's colour into the pixels by the mask's coverage, with the mask's top-left
// pixel at `at`, changing only pixels within `clip` and the view. Each channel becomes
// (colour * coverage + beneath * (255 - coverage)) / 255, rounded to the nearest, so no
// coverage keeps a pixel and full coverage gives the colour exactly; every pixel stays opaque.
void BlendText(TPixelView pixels, const TRect& clip, const TTextMask& mask, TPoint at,
               TColor color);

// Where the mask's top-left pixel goes for the text to stand in `box` (device pixels): its
// layout box at the box's top-left corner, or centred in it, halves rounded up and left.
TPoint PlaceText(const TTextMask& mask, const TRect& box, TTextAlign align);

// The masks of the texts painted lately, so that a repaint asks the backend only for texts it
// has not rasterised yet. A mask handed out is shared: it stays whole however many texts are
// asked for after it, though the record may have let it go.
class TTextMasks {
  public:
    std::shared_ptr<const TTextMask> Of(TBackend& backend, const TFont& font, double ratio,
                                        const std::string& text);

  private:
    // More texts than this, as after many ratios or games, start the record afresh.
    static constexpr std::size_t Kept = 64;

    using Key = std::tuple<std::string, int, bool, double, std::string>;
    std::map<Key, std::shared_ptr<const TTextMask>> masks_;
};
