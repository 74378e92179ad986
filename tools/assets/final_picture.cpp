// The closing picture: a plasma folded into a six-fold mandala, and the title on a dark glass
// panel in the middle.
#include <cmath>
#include <string_view>

#include "tools/assets/font.h"
#include "tools/assets/lettering.h"
#include "tools/assets/pictures.h"
#include "tools/assets/stable_math.h"

namespace assets {

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr Vec2 kCentre{160.0, 100.0};

// cos(6 theta) of the direction (dx, dy), as the Chebyshev polynomial of cos(theta).
double sixFold(double dx, double radius) {
    if (radius <= 0.0) {
        return 1.0;
    }
    const double c2 = (dx / radius) * (dx / radius);
    return ((32.0 * c2 - 48.0) * c2 + 18.0) * c2 - 1.0;
}

double plasmaField(Vec2 p) {
    const double dx = p.x - kCentre.x;
    const double dy = p.y - kCentre.y;
    const double radius = std::sqrt(dx * dx + dy * dy);
    return sinTurns(p.x / 110.0) + sinTurns(p.y / 70.0 + 0.3) + sinTurns((p.x + p.y) / 150.0) +
           sinTurns(radius / 45.0) + 0.9 * sixFold(dx, radius) * sinTurns(radius / 60.0);
}

// The field through a rainbow ramp, with thin dark contour lines where it crosses a multiple
// of a third; their width is measured in pixels through the field's slope.
Color plasmaAt(Vec2 p) {
    constexpr double kLevels = 3.0;
    const double v = plasmaField(p);
    const double gx = plasmaField({p.x + 0.5, p.y}) - plasmaField({p.x - 0.5, p.y});
    const double gy = plasmaField({p.x, p.y + 0.5}) - plasmaField({p.x, p.y - 0.5});
    const double slope = kLevels * std::sqrt(gx * gx + gy * gy) + 1e-9;
    const double step = kLevels * v - std::floor(kLevels * v);
    const double pixelsAway = std::fmin(step, 1.0 - step) / slope;
    const double contour = 1.0 - 0.5 * (1.0 - smoothStep(0.2, 0.9, pixelsAway));
    const double phase = 0.24 * v;
    const Color hue{127.5 + 127.5 * cosTurns(phase), 127.5 + 127.5 * cosTurns(phase + 0.33),
                    127.5 + 127.5 * cosTurns(phase + 0.67)};
    return hue * contour;
}

// Darkens the canvas under a rounded box with a soft edge, and draws a thin light frame on it.
void glassPanel(Raster<Color>& canvas, Vec2 topLeft, Vec2 bottomRight, double radius) {
    const auto box = [&](Vec2 p) { return roundedBoxDistance(p, topLeft, bottomRight, radius); };
    const Raster<double> frame =
        coverage(kWidth, kHeight, [&](Vec2 p) { return std::fabs(box(p)) - 0.6; });
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const double d = box({x + 0.5, y + 0.5});
            const double shade = 1.0 - smoothStep(-4.0, 5.0, d);
            Color& c = canvas.at(x, y);
            c = c * (1.0 - 0.72 * shade);
            c = mix(c, Color{255, 240, 255}, 0.7 * frame.at(x, y));
        }
    }
}

void centredText(Raster<Color>& canvas, std::string_view text, double capHeight, double top,
                 Color tint) {
    const TextStyle style{.capHeight = capHeight, .weight = 12.0, .slant = 0.12};
    const double left = kCentre.x - 0.5 * (textWidth(text, style) + style.slant * capHeight);
    const LetterFinish finish{.top = top,
                              .bottom = top + capHeight,
                              .rimWidth = capHeight * 0.05,
                              .bevelWidth = capHeight * 0.07,
                              .shadowOffset = {capHeight * 0.06, capHeight * 0.06}};
    paintLayer(canvas, chromeLetters(kWidth, kHeight, layoutText(text, {left, top}, style), finish),
               tint);
}

}  // namespace

ColorPicture finalPicture() {
    Raster<Color> canvas(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            canvas.at(x, y) = plasmaAt({x + 0.5, y + 0.5});
        }
    }
    glassPanel(canvas, {26.0, 40.0}, {294.0, 156.0}, 10.0);
    glassPanel(canvas, {118.0, 177.0}, {202.0, 193.0}, 8.0);
    centredText(canvas, "THANKS FOR WATCHING", 9.0, 52.0, {200, 230, 255});
    centredText(canvas, "VARNOK", 42.0, 72.0, {255, 255, 255});
    centredText(canvas, "AN INTRO BY KETTLEFLUX", 9.0, 134.0, {255, 210, 170});
    centredText(canvas, "PRESS ESC", 8.0, 181.0, {255, 255, 255});
    return quantise(canvas);
}

}  // namespace assets
