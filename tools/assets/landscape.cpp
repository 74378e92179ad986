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

// The planet's ring: an ellipse seen nearly edge on, tilted; `front` picks the half that passes
// in front of the planet.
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
    const Vec2 centre{262.0, 40.0};
    const double radius = 21.0;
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

// Three lights in a row above the dunes, with soft halos.
void paintVisitors(Raster<Colour>& canvas) {
    const Vec2 lights[] = {{96.0, 86.0}, {118.0, 80.0}, {140.0, 84.0}};
    for (int y = 60; y < 110; ++y) {
        for (int x = 70; x < 170; ++x) {
            double glow = 0.0;
            for (const Vec2& light : lights) {
                const Vec2 d = Vec2{x + 0.5, y + 0.5} - light;
                glow += 1.0 / (1.0 + 0.9 * dot(d, d));
            }
            Colour& c = canvas.at(x, y);
            c = c + Colour{255, 120, 255} * clampUnit(glow);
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

// A layer of land; its top edge catches the glow.
void paintLand(Raster<Colour>& canvas, const Ridge& ridge, Colour top, Colour bottom, Colour rim,
               double rimWidth) {
    const Raster<double> share =
        coverage(kWidth, kHeight, [&](Vec2 p) { return 0.5 * (ridge.height(p.x) - p.y); });
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (share.at(x, y) <= 0.0) {
                continue;
            }
            const double ground = ridge.height(x + 0.5);
            const double depth = y + 0.5 - ground;
            Colour land = mix(top, bottom, smoothStep(0.0, 60.0, depth));
            // Ripples that follow the crest.
            land = land * (0.9 + 0.1 * sinTurns(depth * 0.09 + 0.4 * (x / 320.0)));
            land = mix(land, rim, clampUnit(1.0 - depth / rimWidth));
            Colour& c = canvas.at(x, y);
            c = mix(c, land, share.at(x, y));
        }
    }
}

void paintSpires(Raster<Colour>& canvas, const Ridge& ridge) {
    const double columns[] = {38.0, 52.0, 201.0};
    const double heights[] = {30.0, 20.0, 24.0};
    for (int i = 0; i < 3; ++i) {
        const double foot = ridge.height(columns[i]) + 4.0;
        const Vec2 tip{columns[i], foot - heights[i]};
        StrokeShape spire(1.2);
        spire.addPath({tip, {columns[i], foot}}, false, Cap::kRound, Cap::kButt);
        ShapeSet shapes;
        shapes.add(spire);
        paint(canvas, coverage(kWidth, kHeight, shapes), Colour{24, 6, 36});
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const Vec2 d = Vec2{x + 0.5, y + 0.5} - tip;
                const double glow = 1.0 / (1.0 + 1.5 * dot(d, d));
                canvas.at(x, y) = canvas.at(x, y) + Colour{255, 30, 40} * glow;
            }
        }
    }
}

}  // namespace

ColourPicture duskLandscape() {
    Raster<Colour> canvas = skyWithStars();
    paintClouds(canvas);
    paintPlanet(canvas);
    paintVisitors(canvas);
    const Ridge far{126.0, 30.0, 40.0, 5, kRidgeSeed};
    const Ridge middle{150.0, 26.0, 70.0, 3, kDuneSeed};
    const Ridge near{182.0, 34.0, 110.0, 2, kDuneSeed + 7};
    paintLand(canvas, far, {92, 22, 100}, {60, 12, 80}, {220, 80, 90}, 1.5);
    paintSpires(canvas, middle);
    paintLand(canvas, middle, {44, 10, 62}, {26, 6, 44}, {210, 60, 70}, 2.0);
    paintLand(canvas, near, {18, 5, 30}, {8, 2, 16}, {150, 34, 52}, 2.5);
    return quantise(canvas);
}

}  // namespace assets
