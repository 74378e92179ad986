// The background of the title words: dunes under an alien dusk, a ringed planet, stars and three
// lights in formation. Green is kept low everywhere, so that as it swells to full the scene turns
// into a green glow in which the reds and blues still draw the shapes.
#include <cmath>
#include <vector>

#include "noise.h"
#include "pictures.h"
#include "stable_math.h"

namespace assets {

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

constexpr std::uint32_t kStarSeed = 11;
constexpr std::uint32_t kCloudSeed = 23;
constexpr std::uint32_t kRidgeSeed = 37;
constexpr std::uint32_t kDuneSeed = 51;

const std::vector<ColourStop> kSky = {
    {0.0, {8, 5, 34}},      {50.0, {34, 9, 72}},    {92.0, {104, 18, 92}},
    {118.0, {196, 48, 78}}, {128.0, {236, 92, 64}},
};

Raster<Colour> skyWithStars() {
    Raster<Colour> canvas(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            Colour c = sampleRamp(kSky, y + 0.5);
            const double h = latticeUnit(x, y, kStarSeed);
            const double fade = 1.0 - smoothStep(30.0, 100.0, y);
            if (h > 0.993) {
                const double bright = (h - 0.993) / 0.007;
                c = mix(c, Colour{190, 170, 255}, fade * (0.3 + 0.7 * bright));
            }
            canvas.at(x, y) = c;
        }
    }
    return canvas;
}

// Long thin clouds, dark against the glow, lit red along their lower edge.
void paintClouds(Raster<Colour>& canvas) {
    for (int y = 36; y < 122; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const double n = fractalNoise(x / 70.0, y / 6.0, 4, kCloudSeed);
            const double below = fractalNoise(x / 70.0, (y - 2) / 6.0, 4, kCloudSeed);
            const double band = smoothStep(36.0, 60.0, y) * (1.0 - smoothStep(104.0, 122.0, y));
            const double body = smoothStep(0.56, 0.72, n) * band;
            const double lit = clampUnit((n - below) * 6.0) * body;
            Colour& c = canvas.at(x, y);
            c = mix(c, Colour{40, 8, 52}, 0.75 * body);
            c = mix(c, Colour{230, 70, 70}, 0.5 * lit);
        }
    }
}

// The planet's ring: an ellipse seen nearly edge on, tilted; the half below its long axis
// passes in front of the planet.
struct Ring {
    Vec2 centre;
    double radius;
    double cosTilt;
    double sinTilt;

    Vec2 local(Vec2 p) const {
        const Vec2 d = p - centre;
        return {(d.x * cosTilt + d.y * sinTilt) / radius, (d.y * cosTilt - d.x * sinTilt) / radius};
    }
    // A lower bound of the distance in pixels to the band between 1.45 and 1.95 radii.
    double distance(Vec2 p) const {
        constexpr double kSquash = 0.26;
        const Vec2 q = local(p);
        const double e = std::sqrt(q.x * q.x + (q.y / kSquash) * (q.y / kSquash));
        return (std::fabs(e - 1.7) - 0.25) * kSquash * radius;
    }
};

void paintPlanet(Raster<Colour>& canvas) {
    const Vec2 centre{266.0, 38.0};
    const double radius = 20.0;
    const Ring ring{centre, radius, cosTurns(-0.035), sinTurns(-0.035)};
    const auto disc = [&](Vec2 p) { return length(p - centre) - radius; };
    const Raster<double> ringShare =
        coverage(kWidth, kHeight, [&](Vec2 p) { return ring.distance(p); });
    const Raster<double> discShare = coverage(kWidth, kHeight, disc);
    const Colour ringColour{176, 58, 96};
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Vec2 p{x + 0.5, y + 0.5};
            Colour& c = canvas.at(x, y);
            const bool front = ring.local(p).y > 0.0;
            if (!front) {
                c = mix(c, ringColour * 0.7, 0.8 * ringShare.at(x, y));
            }
            if (discShare.at(x, y) > 0.0) {
                // A sphere lit from the glow low on the left, banded by latitude.
                const double nx = (p.x - centre.x) / radius;
                const double ny = (p.y - centre.y) / radius;
                const double nz = std::sqrt(std::fmax(0.0, 1.0 - nx * nx - ny * ny));
                const double light = clampUnit(-0.55 * nx + 0.35 * ny + 0.76 * nz);
                const double bands = 0.85 + 0.15 * sinTurns(ny * 3.2 + 0.2 * nx);
                const Colour lit{236, 110, 52};
                const Colour dark{34, 6, 40};
                c = mix(c, mix(dark, lit * bands, light * light), discShare.at(x, y));
            }
            if (front) {
                c = mix(c, ringColour, 0.85 * ringShare.at(x, y));
            }
        }
    }
}

// A point of light with a soft halo, added to what is there.
void addGlow(Raster<Colour>& canvas, Vec2 at, Colour colour, double sharpness) {
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Vec2 d = Vec2{x + 0.5, y + 0.5} - at;
            canvas.at(x, y) = canvas.at(x, y) + colour * (1.0 / (1.0 + sharpness * dot(d, d)));
        }
    }
}

// The height of the ground at column x: rows below it are land.
struct Ridge {
    double base;
    double amplitude;
    double scale;
    int octaves;
    std::uint32_t seed;

    double height(double x) const {
        return base - amplitude * fractalNoise(x / scale, 0.5, octaves, seed);
    }
};

// A layer of land; its top edge catches the glow, and dunes carry ripples along their crest.
struct Land {
    Ridge ridge;
    Colour top;
    Colour bottom;
    Colour rim;
    double rimWidth;
    double ripple;
};

void paintLand(Raster<Colour>& canvas, const Land& land) {
    const Raster<double> share =
        coverage(kWidth, kHeight, [&](Vec2 p) { return 0.5 * (land.ridge.height(p.x) - p.y); });
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (share.at(x, y) <= 0.0) {
                continue;
            }
            const double depth = y + 0.5 - land.ridge.height(x + 0.5);
            Colour ground = mix(land.top, land.bottom, smoothStep(0.0, 60.0, depth));
            ground =
                ground * (1.0 - land.ripple + land.ripple * sinTurns(depth * 0.09 + x / 800.0));
            ground = mix(ground, land.rim, clampUnit(1.0 - depth / land.rimWidth));
            Colour& c = canvas.at(x, y);
            c = mix(c, ground, share.at(x, y));
        }
    }
}

// Thin masts standing on a ridge, a red light on each.
void paintMasts(Raster<Colour>& canvas, const Ridge& ridge) {
    const Vec2 masts[] = {{38.0, 30.0}, {50.0, 19.0}, {203.0, 24.0}};  // column, height
    ShapeSet shapes;
    for (const Vec2& mast : masts) {
        const double foot = ridge.height(mast.x) + 4.0;
        StrokeShape shape(0.8);
        shape.addPath({{mast.x, foot - mast.y}, {mast.x, foot}}, false, Cap::kRound, Cap::kButt);
        shapes.add(std::move(shape));
    }
    paint(canvas, coverage(kWidth, kHeight, shapes), Colour{20, 5, 32});
    for (const Vec2& mast : masts) {
        addGlow(canvas, {mast.x, ridge.height(mast.x) + 4.0 - mast.y}, {255, 40, 50}, 0.6);
    }
}

}  // namespace

ColourPicture duskLandscape() {
    Raster<Colour> canvas = skyWithStars();
    paintClouds(canvas);
    paintPlanet(canvas);
    // Three visitors in formation, low over the hills.
    for (const Vec2 light : {Vec2{96.0, 86.0}, Vec2{118.0, 80.0}, Vec2{140.0, 84.0}}) {
        addGlow(canvas, light, {255, 120, 255}, 0.9);
    }
    const Land hills{
        {126.0, 30.0, 40.0, 5, kRidgeSeed}, {92, 22, 100}, {60, 12, 80}, {220, 80, 90}, 1.5, 0.0};
    const Land dunes{
        {150.0, 26.0, 70.0, 3, kDuneSeed}, {44, 10, 62}, {26, 6, 44}, {210, 60, 70}, 2.0, 0.08};
    const Land foreground{
        {182.0, 34.0, 110.0, 2, kDuneSeed + 7}, {18, 5, 30}, {8, 2, 16}, {150, 34, 52}, 2.5, 0.12};
    paintLand(canvas, hills);
    paintMasts(canvas, dunes.ridge);
    paintLand(canvas, dunes);
    paintLand(canvas, foreground);
    return quantise(canvas);
}

}  // namespace assets
