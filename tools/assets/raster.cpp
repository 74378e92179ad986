#include "tools/assets/raster.h"

#include <cmath>

namespace assets {

Color mix(Color from, Color to, double amount) {
    return {mix(from.r, to.r, amount), mix(from.g, to.g, amount), mix(from.b, to.b, amount)};
}

Color sampleRamp(const std::vector<ColorStop>& stops, double at) {
    if (at <= stops.front().at) {
        return stops.front().color;
    }
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (at < stops[i].at) {
            const ColorStop& from = stops[i - 1];
            return mix(from.color, stops[i].color, (at - from.at) / (stops[i].at - from.at));
        }
    }
    return stops.back().color;
}

Raster<double> coverage(int width, int height, const ShapeSet& shapes, double level) {
    // Reaches 2 pixels past the level, well beyond the 0.7072 within which the template samples a
    // pixel more finely.
    const double reach = std::fabs(level) + 2.0;
    return coverage(
        width, height, [&](Vec2 p) { return shapes.distance(p, reach); }, level);
}

ColorPicture quantise(const Raster<Color>& canvas) {
    ColorPicture picture(canvas.width, canvas.height);
    for (std::size_t i = 0; i < canvas.pixels.size(); ++i) {
        const Color& c = canvas.pixels[i];
        picture.pixels[i] = {toByte(c.r), toByte(c.g), toByte(c.b)};
    }
    return picture;
}

GreyPicture quantise(const Raster<double>& canvas) {
    GreyPicture picture(canvas.width, canvas.height);
    for (std::size_t i = 0; i < canvas.pixels.size(); ++i) {
        picture.pixels[i] = toByte(canvas.pixels[i]);
    }
    return picture;
}

}  // namespace assets
