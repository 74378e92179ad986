// The finish of the title lettering: chrome faces graded like a sky over a horizon, a bevel lit
// from the top left, a dark rim and a drop shadow, rendered as a grey layer with its coverage.
#pragma once

#include "tools/assets/raster.h"
#include "tools/assets/stroke_shape.h"

namespace assets {

struct LetterFinish {
    double top = 0.0;  // rows of the ink that the chrome gradient spans
    double bottom = 50.0;
    double rimWidth = 2.0;  // pixels
    double bevelWidth = 3.0;
    Vec2 shadowOffset{3.0, 3.0};
};

// Grey with its coverage already applied (so 0 where there is nothing), and the coverage.
struct GreyLayer {
    Raster<double> grey;
    Raster<double> alpha;
};

GreyLayer chromeLetters(int width, int height, const ShapeSet& shapes, const LetterFinish& finish);

// Paints the layer over a colour canvas, its greys multiplied by `tint` (255 keeps them).
void paintLayer(Raster<Color>& canvas, const GreyLayer& layer, Color tint);
void paintLayer(Raster<double>& canvas, const GreyLayer& layer);

}  // namespace assets
