// Our own lettering: capitals, digits and a little punctuation, each glyph a few pen strokes
// along straight lines and rounded corners, in the wide squared style of display type.
#pragma once

#include <string_view>

#include "tools/assets/stroke_shape.h"

namespace assets {

struct TextStyle {
    double capHeight = 50.0;  // pixels from the top of the ink to the baseline
    double weight = 12.0;     // pen radius in font units (the skeleton is 76 units tall)
    double slant = 0.0;       // sideways shift per pixel of height, to the right at the top
    double tracking = 16.0;   // extra space between glyphs in font units
};

// Width in pixels of the laid-out text, from the ink's left edge to the last glyph's right one.
double textWidth(std::string_view text, const TextStyle& style);

// The text with its top-left ink corner at `topLeft`. Unknown characters lay out as spaces.
ShapeSet layoutText(std::string_view text, Vec2 topLeft, const TextStyle& style);

}  // namespace assets
