#include "raster.h"

#include <cmath>

#include "stable_math.h"

namespace assets {

Colour mix(Colour from, Colour to, double amount) {
    return {mix(from.r, to.r, amount), mix(from.g, to.g, amount), mix(from.b, to.b, amount)};
}

Raster<double> coverage(int width, int height, const ShapeSet& shapes, double level) {
    const double reach = std::fabs(level) + 2.0;
    return coverage(
        width, height, [&](Vec2 p) { return shapes.distance(p, reach); }, level);
}

void paint(Raster<Colour>& canvas, const Raster<double>& share, Colour colour) {
    for (std::size_t i = 0; i < canvas.pixels.size(); ++i) {
        canvas.pixels[i] = mix(canvas.pixels[i], colour, share.pixels[i]);
    }
}

ColourPicture quantise(const Raster<Colour>& canvas) {
    ColourPicture picture(canvas.width, canvas.height);
    for (std::size_t i = 0; i < canvas.pixels.size(); ++i) {
        const Colour& c = canvas.pixels[i];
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
