#pragma once

// Which pixels a line wider than one pixel covers, worked out for one pixel at a time.

#include <cstdint>

#include "platform/Graphics.h"

// Wide enough for the squares below on lines as long as a board image drawn finer.
__extension__ using LineRuleWide = __int128;

// Whether a pen of `width` covers pixel p of the line from a to b. Pixels and ends are
// taken at their centres; with every coordinate doubled those are whole numbers, and the
// nearest point of the segment, scaled by its squared length, is too.
inline bool Covered(TPoint a, TPoint b, int width, TPoint p) {
    const std::int64_t ax = 2 * a.X + 1, ay = 2 * a.Y + 1;
    const std::int64_t dx = 2 * (b.X - a.X), dy = 2 * (b.Y - a.Y);
    const std::int64_t px = 2 * p.X + 1, py = 2 * p.Y + 1;
    const std::int64_t w = width;  // half the width, doubled
    const std::int64_t length = dx * dx + dy * dy;
    const std::int64_t along = (px - ax) * dx + (py - ay) * dy;
    if (along <= 0 || length == 0) {
        return (px - ax) * (px - ax) + (py - ay) * (py - ay) <= w * w;
    }
    if (along >= length) {
        const std::int64_t bx = ax + dx, by = ay + dy;
        return (px - bx) * (px - bx) + (py - by) * (py - by) <= w * w;
    }
    const LineRuleWide offX = LineRuleWide{px - ax} * length - LineRuleWide{along} * dx;
    const LineRuleWide offY = LineRuleWide{py - ay} * length - LineRuleWide{along} * dy;
    return offX * offX + offY * offY <= LineRuleWide{w * w} * length * length;
}
