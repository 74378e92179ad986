// The background of the title words: dunes under an alien dusk, a ringed planet, stars and three
// lights in formation; below, a lake that mirrors the glow and the lights of a settlement on its
// far shore, between two dunes in silhouette. Green is kept low everywhere, so that as it swells
// to full the scene turns into a green glow in which the reds and blues still draw the shapes.
#include <cmath>
#include <functional>
#include <vector>

#include "tools/assets/noise.h"
#include "tools/assets/pictures.h"
#include "tools/assets/stable_math.h"

namespace assets {

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

constexpr std::uint32_t kStarSeed = 11;
constexpr std::uint32_t kCloudSeed = 23;
constexpr std::uint32_t kRidgeSeed = 37;
constexpr std::uint32_t kDuneSeed = 51;
constexpr std::uint32_t kRippleSeed = 67;

constexpr double kShore = 156.0;  // the far shore of the lake: water from here down

const std::vector<ColorStop> kSky = {
    {0.0, {8, 5, 34}},      {50.0, {34, 9, 72}},    {92.0, {104, 18, 92}},
    {118.0, {196, 48, 78}}, {128.0, {236, 92, 64}},
};

Raster<Color> skyWithStars() {
    Raster<Color> canvas(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            Color c = sampleRamp(kSky, y + 0.5);
            const double h = latticeUnit(x, y, kStarSeed);
            const double fade = 1.0 - smoothStep(30.0, 100.0, y);
            if (h > 0.993) {
                const double bright = (h - 0.993) / 0.007;
                c = mix(c, Color{190, 170, 255}, fade * (0.3 + 0.7 * bright));
            }
            canvas.at(x, y) = c;
        }
    }
    return canvas;
}

// Long thin clouds, dark against the glow, lit red along their lower edge.
void paintClouds(Raster<Color>& canvas) {
    for (int y = 36; y < 122; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const double n = fractalNoise(x / 70.0, y / 6.0, 4, kCloudSeed);
            const double below = fractalNoise(x / 70.0, (y - 2) / 6.0, 4, kCloudSeed);
            const double band = smoothStep(36.0, 60.0, y) * (1.0 - smoothStep(104.0, 122.0, y));
            const double body = smoothStep(0.56, 0.72, n) * band;
            const double lit = clampUnit((n - below) * 6.0) * body;
            Color& c = canvas.at(x, y);
            c = mix(c, Color{40, 8, 52}, 0.75 * body);
            c = mix(c, Color{230, 70, 70}, 0.5 * lit);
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

void paintPlanet(Raster<Color>& canvas) {
    const Vec2 centre{266.0, 38.0};
    const double radius = 20.0;
    const Ring ring{centre, radius, cosTurns(-0.035), sinTurns(-0.035)};
    const auto disc = [&](Vec2 p) { return length(p - centre) - radius; };
    const Raster<double> ringShare =
        coverage(kWidth, kHeight, [&](Vec2 p) { return ring.distance(p); });
    const Raster<double> discShare = coverage(kWidth, kHeight, disc);
    const Color ringColor{176, 58, 96};
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Vec2 p{x + 0.5, y + 0.5};
            Color& c = canvas.at(x, y);
            const bool front = ring.local(p).y > 0.0;
            if (!front) {
                c = mix(c, ringColor * 0.7, 0.8 * ringShare.at(x, y));
            }
            if (discShare.at(x, y) > 0.0) {
                // A sphere lit from the glow low on the left, banded by latitude.
                const double nx = (p.x - centre.x) / radius;
                const double ny = (p.y - centre.y) / radius;
                const double nz = std::sqrt(std::fmax(0.0, 1.0 - nx * nx - ny * ny));
                const double light = clampUnit(-0.55 * nx + 0.35 * ny + 0.76 * nz);
                const double bands = 0.85 + 0.15 * sinTurns(ny * 3.2 + 0.2 * nx);
                const Color lit{236, 110, 52};
                const Color dark{34, 6, 40};
                c = mix(c, mix(dark, lit * bands, light * light), discShare.at(x, y));
            }
            if (front) {
                c = mix(c, ringColor, 0.85 * ringShare.at(x, y));
            }
        }
    }
}

// A point of light with a soft halo, added to what is there.
void addGlow(Raster<Color>& canvas, Vec2 at, Color color, double sharpness) {
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Vec2 d = Vec2{x + 0.5, y + 0.5} - at;
            canvas.at(x, y) = canvas.at(x, y) + color * (1.0 / (1.0 + sharpness * dot(d, d)));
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

// A near dune: a crest with a long slope towards the lake and a shorter one away from it.
struct Dune {
    double crestX;
    double crestY;
    double leftReach;  // columns over which the ground falls by 100 rows
    double rightReach;

    double height(double x) const {
        const double d = (x - crestX) / (x < crestX ? leftReach : rightReach);
        return crestY + 100.0 * d * d;
    }
};

// The two near dunes at the sides, the lake open between them.
double nearDunesHeight(double x) {
    constexpr Dune kLeft{22.0, 161.0, 50.0, 100.0};
    constexpr Dune kRight{292.0, 163.0, 110.0, 64.0};
    return std::fmin(kLeft.height(x), kRight.height(x)) -
           3.0 * fractalNoise(x / 22.0, 3.5, 3, kDuneSeed + 7);
}

// A layer of land; its top edge catches the glow, and dunes carry ripples along their crest.
struct Land {
    std::function<double(double)> height;
    Color top;
    Color bottom;
    Color rim;
    double rimWidth;
    double ripple;
};

void paintLand(Raster<Color>& canvas, const Land& land) {
    const Raster<double> share =
        coverage(kWidth, kHeight, [&](Vec2 p) { return 0.4 * (land.height(p.x) - p.y); });
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (share.at(x, y) <= 0.0) {
                continue;
            }
            const double depth = y + 0.5 - land.height(x + 0.5);
            Color ground = mix(land.top, land.bottom, smoothStep(0.0, 60.0, depth));
            ground =
                ground * (1.0 - land.ripple + land.ripple * sinTurns(depth * 0.09 + x / 800.0));
            ground = mix(ground, land.rim, clampUnit(1.0 - depth / land.rimWidth));
            Color& c = canvas.at(x, y);
            c = mix(c, ground, share.at(x, y));
        }
    }
}

// Thin masts standing on the ground, a red light on each.
void paintMasts(Raster<Color>& canvas, const std::function<double(double)>& ground) {
    const Vec2 masts[] = {{38.0, 30.0}, {50.0, 19.0}, {203.0, 24.0}};  // column, height
    ShapeSet shapes;
    for (const Vec2& mast : masts) {
        const double foot = ground(mast.x) + 4.0;
        StrokeShape shape(0.8);
        shape.addPath({{mast.x, foot - mast.y}, {mast.x, foot}}, false, Cap::kRound, Cap::kButt);
        shapes.add(std::move(shape));
    }
    paint(canvas, coverage(kWidth, kHeight, shapes), Color{20, 5, 32});
    for (const Vec2& mast : masts) {
        addGlow(canvas, {mast.x, ground(mast.x) + 4.0 - mast.y}, {255, 40, 50}, 0.6);
    }
}

// What stands above the shore, mirrored in the water: darker and bluer, shifted sideways by
// ripples that grow towards the viewer, with glints where their crests catch something bright;
// over it a sheen of the glow, strongest at the far shore.
void paintLake(Raster<Color>& canvas) {
    const Raster<Color> above = canvas;
    const Color deep{6, 2, 18};
    const Color sheen{210, 52, 96};
    for (int y = static_cast<int>(kShore); y < kHeight; ++y) {
        const double depth = y + 0.5 - kShore;
        const double roughness = 0.8 + 0.12 * depth;
        for (int x = 0; x < kWidth; ++x) {
            const double wave = fractalNoise(x / 34.0, y / 1.3, 3, kRippleSeed) - 0.5;
            const double mirrorX =
                std::fmin(std::fmax(x + 0.5 + roughness * 6.0 * wave, 0.0), kWidth - 1.0);
            const double mirrorY = std::fmax(kShore - depth - roughness * wave, 0.0);
            const Color seen = above.at(static_cast<int>(mirrorX), static_cast<int>(mirrorY));
            const double crest =
                smoothStep(0.62, 0.78, fractalNoise(x / 16.0, y / 0.9, 2, kRippleSeed + 1));
            Color water = mix(deep, seen, 0.8);
            water = water + seen * (0.5 * crest);
            water = water + sheen * ((0.24 + 0.36 * crest) / (1.0 + depth / 16.0));
            canvas.at(x, y) = water;
        }
    }
}

// Lights of a settlement on the far shore, low green like everything else.
struct ShoreLight {
    double x;
    Color color;
};
constexpr ShoreLight kShoreLights[] = {
    {64.0, {255, 70, 40}},   {71.0, {255, 110, 60}},  {77.0, {120, 60, 255}},
    {148.0, {255, 60, 150}}, {154.0, {255, 90, 50}},  {161.0, {90, 70, 255}},
    {169.0, {255, 80, 60}},  {236.0, {255, 70, 120}}, {243.0, {110, 70, 255}}};

void paintShoreLights(Raster<Color>& canvas) {
    for (const ShoreLight& light : kShoreLights) {
        addGlow(canvas, {light.x, kShore - 2.5}, light.color * 0.9, 1.2);
    }
}

// The rough water stretches each shore light into a broken column below it.
void paintLightColumns(Raster<Color>& canvas) {
    for (int y = static_cast<int>(kShore); y < kHeight; ++y) {
        const double depth = y + 0.5 - kShore;
        const double width = 0.9 + 0.05 * depth;
        const double fade = 1.0 / (1.0 + depth / 22.0);
        for (int x = 0; x < kWidth; ++x) {
            const double wave = fractalNoise(x / 34.0, y / 1.3, 3, kRippleSeed) - 0.5;
            const double broken =
                smoothStep(0.35, 0.6, fractalNoise(x / 5.0, y / 0.7, 2, kRippleSeed + 2));
            for (const ShoreLight& light : kShoreLights) {
                const double off = (x + 0.5 + 4.0 * wave - light.x) / width;
                const double core = 1.0 / (1.0 + off * off * off * off);
                canvas.at(x, y) = canvas.at(x, y) + light.color * (0.8 * core * fade * broken);
            }
        }
    }
}

// Low domes of the settlement, dark against the dunes behind them; the shore lights are their
// windows. The water hides their lower halves.
void paintDomes(Raster<Color>& canvas) {
    const Vec2 domes[] = {{70.0, 9.0}, {158.0, 12.0}, {240.0, 7.5}};  // column, radius
    ShapeSet shapes;
    for (const Vec2& dome : domes) {
        StrokeShape shape(dome.y);
        shape.addPath({{dome.x, kShore}, {dome.x, kShore}}, false, Cap::kRound, Cap::kRound);
        shapes.add(std::move(shape));
    }
    paint(canvas, coverage(kWidth, kHeight, shapes), Color{14, 3, 26});
}

// A camp on the near dune at the right: lamps with a warm glow along its slope.
void paintLamps(Raster<Color>& canvas) {
    for (const double x : {246.0, 254.0, 261.0}) {
        addGlow(canvas, {x, nearDunesHeight(x) + 3.0}, {255, 110, 70}, 0.8);
    }
}

}  // namespace

ColorPicture duskLandscape() {
    Raster<Color> canvas = skyWithStars();
    paintClouds(canvas);
    paintPlanet(canvas);
    // Three visitors in formation, low over the hills.
    for (const Vec2 light : {Vec2{96.0, 86.0}, Vec2{118.0, 80.0}, Vec2{140.0, 84.0}}) {
        addGlow(canvas, light, {255, 120, 255}, 0.9);
    }
    const Ridge hillRidge{126.0, 30.0, 40.0, 5, kRidgeSeed};
    const Ridge duneRidge{150.0, 26.0, 70.0, 3, kDuneSeed};
    const auto hillHeight = [hillRidge](double x) { return hillRidge.height(x); };
    const auto duneHeight = [duneRidge](double x) { return duneRidge.height(x); };
    const Land hills{hillHeight, {92, 22, 100}, {60, 12, 80}, {220, 80, 90}, 1.5, 0.0};
    const Land dunes{duneHeight, {44, 10, 62}, {26, 6, 44}, {210, 60, 70}, 2.0, 0.08};
    const Land nearDunes{nearDunesHeight, {12, 3, 22}, {6, 1, 12}, {170, 44, 76}, 1.6, 0.1};
    paintLand(canvas, hills);
    paintMasts(canvas, duneHeight);
    paintLand(canvas, dunes);
    paintDomes(canvas);
    paintShoreLights(canvas);
    paintLake(canvas);
    paintLightColumns(canvas);
    paintLand(canvas, nearDunes);
    paintLamps(canvas);
    return quantise(canvas);
}

}  // namespace assets
