// Pixel grids and anti-aliased coverage: a shape's share of each pixel, measured on a grid of
// sub-samples, and the colour type the pictures are painted with before they are quantised.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/assets/stable_math.h"
#include "tools/assets/stroke_shape.h"

namespace assets {

template <class T>
struct Raster {
    Raster(int w, int h, T fill = T{})
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}

    T& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    const T& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }

    int width;
    int height;
    std::vector<T> pixels;
};

using GreyPicture = Raster<std::uint8_t>;

// Linear colour, 0 to 255 per channel.
struct Color {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
};

inline Color operator+(Color a, Color c) {
    return {a.r + c.r, a.g + c.g, a.b + c.b};
}
inline Color operator*(Color a, double s) {
    return {a.r * s, a.g * s, a.b * s};
}
Color mix(Color from, Color to, double amount);

// A colour ramp: stops in increasing order of `at`, held flat beyond the first and the last.
struct ColorStop {
    double at;
    Color color;
};
Color sampleRamp(const std::vector<ColorStop>& stops, double at);

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};
using ColorPicture = Raster<Rgb>;

constexpr int kSubSamples = 8;  // per side of a pixel

// The share of each pixel where field(p) < level. The field must change by at most its argument's
// distance (a signed distance does), so pixels whose centre lies farther from the level than half
// a diagonal are whole and need no sub-samples.
template <class Field>
Raster<double> coverage(int width, int height, const Field& field, double level = 0.0) {
    constexpr double kHalfDiagonal = 0.7072;
    constexpr double kShare = 1.0 / (kSubSamples * kSubSamples);
    Raster<double> result(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double centre = field(Vec2{x + 0.5, y + 0.5}) - level;
            if (std::fabs(centre) >= kHalfDiagonal) {
                result.at(x, y) = centre < 0.0 ? 1.0 : 0.0;
                continue;
            }
            int inside = 0;
            for (int j = 0; j < kSubSamples; ++j) {
                for (int i = 0; i < kSubSamples; ++i) {
                    const Vec2 p{x + (i + 0.5) / kSubSamples, y + (j + 0.5) / kSubSamples};
                    inside += field(p) < level ? 1 : 0;
                }
            }
            result.at(x, y) = inside * kShare;
        }
    }
    return result;
}

// Coverage of the union of shapes.
Raster<double> coverage(int width, int height, const ShapeSet& shapes, double level = 0.0);

// Paints `ink` (a colour or a grey) over the canvas in proportion to the coverage.
template <class T>
void paint(Raster<T>& canvas, const Raster<double>& share, const T& ink) {
    for (std::size_t i = 0; i < canvas.pixels.size(); ++i) {
        canvas.pixels[i] = mix(canvas.pixels[i], ink, share.pixels[i]);
    }
}

ColorPicture quantise(const Raster<Color>& canvas);
GreyPicture quantise(const Raster<double>& canvas);

}  // namespace assets
