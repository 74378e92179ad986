#include "tools/assets/lettering.h"

#include <algorithm>

#include "tools/assets/stable_math.h"

namespace assets {

namespace {

constexpr double kRimGrey = 34.0;
constexpr double kShadowGrey = 10.0;
constexpr double kDarkestFace = 48.0;

// Bright sky above the horizon at mid height, dark ground just below it brightening downwards.
double chromeGrey(double t) {
    // The halves do not meet: grey falls to 150 just above the middle and starts again at 62 from
    // t = 0.5, and that jump draws the horizon.
    if (t < 0.5) {
        return mix(255.0, 150.0, smoothStep(0.0, 0.5, t));
    }
    return mix(62.0, 235.0, smoothStep(0.5, 1.0, t));
}

// Light falls from the top left onto the slopes of the bevel.
double bevelLight(const ShapeSet& shapes, Vec2 p, double depth, double width) {
    if (depth >= width) {
        return 0.0;
    }
    constexpr double h = 0.5;
    const double gx = shapes.distance({p.x + h, p.y}) - shapes.distance({p.x - h, p.y});
    const double gy = shapes.distance({p.x, p.y + h}) - shapes.distance({p.x, p.y - h});
    const double len = length({gx, gy});
    if (len <= 0.0) {
        return 0.0;
    }
    // The distance grows outwards, so its slope points out of the letter, and (-0.6, -0.8) is a
    // unit vector towards the light. A level top edge has slope (0, -1) and facing 0.8, which adds
    // 88 at the very edge and fades to nothing at the bevel's width.
    const double facing = (gx * -0.6 + gy * -0.8) / len;
    return 110.0 * facing * (1.0 - depth / width);
}

}  // namespace

GreyLayer chromeLetters(int width, int height, const ShapeSet& shapes, const LetterFinish& finish) {
    const Raster<double> face = coverage(width, height, shapes);
    const Raster<double> rim = coverage(width, height, shapes, finish.rimWidth);
    const Raster<double> shadow = coverage(
        width, height,
        [&](Vec2 p) { return shapes.distance(p - finish.shadowOffset, finish.rimWidth + 2.0); },
        finish.rimWidth);
    GreyLayer layer{Raster<double>(width, height), Raster<double>(width, height)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double grey = 0.0;
            double alpha = 0.0;
            // Each part goes over the ones below it: shadow, rim, face.
            const auto over = [&](double partGrey, double share) {
                grey = partGrey * share + (1.0 - share) * grey;
                alpha = share + (1.0 - share) * alpha;
            };
            over(kShadowGrey, shadow.at(x, y));
            over(kRimGrey, rim.at(x, y));
            if (face.at(x, y) > 0.0) {
                const Vec2 p{x + 0.5, y + 0.5};
                const double t = clampUnit((p.y - finish.top) / (finish.bottom - finish.top));
                const double depth = -shapes.distance(p);
                const double faceGrey =
                    chromeGrey(t) + bevelLight(shapes, p, depth, finish.bevelWidth);
                // A bevel turned from the light can take off up to 110, which would push the
                // horizon's 62 below zero; the floor of 48 also keeps the face lighter than the
                // rim.
                over(std::clamp(faceGrey, kDarkestFace, 255.0), face.at(x, y));
            }
            layer.grey.at(x, y) = grey;
            layer.alpha.at(x, y) = alpha;
        }
    }
    return layer;
}

void paintLayer(Raster<Color>& canvas, const GreyLayer& layer, Color tint) {
    for (std::size_t i = 0; i < canvas.pixels.size(); ++i) {
        const double grey = layer.grey.pixels[i] / 255.0;
        canvas.pixels[i] = canvas.pixels[i] * (1.0 - layer.alpha.pixels[i]) + tint * grey;
    }
}

void paintLayer(Raster<double>& canvas, const GreyLayer& layer) {
    for (std::size_t i = 0; i < canvas.pixels.size(); ++i) {
        canvas.pixels[i] = canvas.pixels[i] * (1.0 - layer.alpha.pixels[i]) + layer.grey.pixels[i];
    }
}

}  // namespace assets
