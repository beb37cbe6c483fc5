#pragma once

// What the window takes from the desktop it was designed on, decided here once for every
// system: the colours of its controls, the families that draw its fonts, the height of a font
// that gives none, and where a message box stands. A backend answers only what its own system
// knows: which of the families it has, how large its screen's work area and its box are, and
// the colours a player chose for the system's controls.

#include <string>
#include <vector>

#include "platform/Backend.h"

// The light grey face of Windows' controls since Windows Vista, with its white highlight, its
// grey shadow and black text: what Windows 10 and 11 show by default, and the page's own
// background.
TColor PaletteColor(TSystemColor color);

// A font of no height of its own, as a control without a font of its window's, is this many
// logical pixels high: the window's own font, 8 points at 96 dots per inch.
inline constexpr int DefaultFontHeight = 11;

enum class TFontKind { SansSerif, Serif };

// The families that draw a font the window names, best first, and the kind of family that
// stands in for all of them on a system that has none.
struct TFontFamilies {
    std::vector<std::string> Families;
    TFontKind Kind = TFontKind::SansSerif;

    friend bool operator==(const TFontFamilies&, const TFontFamilies&) = default;
};

// The window was designed with Windows' own fonts, which come first, before the families of
// the same metrics that other systems have. A name the table does not know is drawn in that
// family, or in a sans-serif one; no name at all, in a sans-serif one.
TFontFamilies FamiliesOf(const std::string& fontName);

// The top-left corner of a window of `outerSize`, frame included, centred on a monitor's work
// area, the part no task bar or panel takes, in the same coordinates; odd pixels left over go
// to the right and bottom. A window larger than the work area keeps its top-left corner in it,
// so that its caption stays within reach.
TPoint CentredIn(const TRect& workArea, TPoint outerSize);
