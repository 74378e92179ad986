/*
 * Turns text into stroked letter shapes placed in pixels. Each glyph is a list of pen paths in
 * font units, built once on first use and looked up by character code. layoutText rounds the
 * corners of these paths, scales, shifts and slants them, gives them the pen's thickness and cuts
 * them to the rows of the text. textWidth uses the same advance and scale, so measured and drawn
 * widths agree, apart from the slant, which callers have to add themselves.
 */
#include "tools/assets/font.h"

#include <array>
#include <vector>

namespace assets {

namespace {

// Font units: the pen's centre runs from y = 0 (cap line) to y = 76 (baseline) and from x = 0 to
// the glyph's width; the ink reaches one pen radius beyond. Strokes that end on a slant run on
// past the ink rows and are cut there, so every glyph ends flat on the cap line and the baseline.
constexpr double kBottom = 76.0;
constexpr double kFillet = 20.0;
// Has to exceed the pen radius with room to spare, because the square-cut end of a slanted stroke
// has one corner further back. At weight 12 the ink ends 12 units past the baseline and the
// stroke's centre 40, which leaves 28 for that corner.
constexpr double kRunOn = 40.0;

// The helpers below fill these members by position, so their order matters. Strokes are open with
// square caps unless a helper says otherwise.
struct Stroke {
    std::vector<PathPoint> points;
    bool closed = false;
    Cap start = Cap::kSquare;
    Cap end = Cap::kSquare;
};

// The width spans pen centres only, so a glyph of a single upright, such as I, has width 0.
// advance adds the room for the ink.
struct Glyph {
    char letter = ' ';
    double width = 0.0;
    std::vector<Stroke> strokes;
};

PathPoint sharp(double x, double y) {
    return {{x, y}, 0.0};
}
PathPoint bend(double x, double y, double fillet = kFillet) {
    return {{x, y}, fillet};
}

Stroke line(std::vector<PathPoint> points) {
    return {std::move(points)};
}
Stroke loop(std::vector<PathPoint> points) {
    return {std::move(points), true};
}
// A path of one point has no length; the default square caps give it its ink.
Stroke dot(double x, double y) {
    return {{sharp(x, y)}};
}

// From a joint inside the glyph out through `through` and on past the ink rows.
Stroke ray(double fromX, double fromY, double throughX, double throughY, Cap start = Cap::kRound) {
    // The direction follows from the two y values, which must differ or the division below fails.
    // For K, ray(4, 44, 56, 0) aims at y = -40: k = -84 / -44 = 1.91, so the stroke ends near x =
    // 103.
    const double targetY = throughY > fromY ? kBottom + kRunOn : -kRunOn;
    const double k = (targetY - fromY) / (throughY - fromY);
    const double farX = fromX + (throughX - fromX) * k;
    return {{sharp(fromX, fromY), sharp(farX, targetY)}, false, start, Cap::kButt};
}

// A straight stroke crossing the cap line at xTop and the baseline at xBottom, cut at both.
Stroke slash(double xTop, double xBottom) {
    // The extra x for running on at the same slope. For V, slash(0, 33) gives 33 * 40 / 76 = 17.4,
    // so the stroke goes from (-17.4, -40) to (50.4, 116) and still crosses the cap line at 0 and
    // the baseline at 33.
    const double run = (xBottom - xTop) * kRunOn / kBottom;
    return {{sharp(xTop - run, -kRunOn), sharp(xBottom + run, kBottom + kRunOn)},
            false,
            Cap::kButt,
            Cap::kButt};
}

// The space has to stay first, because glyphFor falls back to the front entry. A new glyph needs a
// character code below 128 and a width that reaches its rightmost pen centre, or the next letter
// will overlap it.
std::vector<Glyph> buildGlyphs() {
    const double b = kBottom;
    return {
        {' ', 24, {}},
        {'A',
         62,
         {line({sharp(0, b), bend(0, 0), bend(62, 0), sharp(62, b)}),
          line({sharp(0, 44), sharp(62, 44)})}},
        {'B',
         60,
         {loop({sharp(0, 0), bend(50, 0, 16), bend(50, 37, 16), sharp(0, 37)}),
          loop({sharp(0, 37), bend(60, 37, 18), bend(60, b, 18), sharp(0, b)})}},
        {'C', 60, {line({sharp(60, 0), bend(0, 0), bend(0, b), sharp(60, b)})}},
        {'D', 62, {loop({sharp(0, 0), bend(62, 0, 28), bend(62, b, 28), sharp(0, b)})}},
        {'E',
         56,
         {line({sharp(56, 0), sharp(0, 0), sharp(0, b), sharp(56, b)}),
          line({sharp(0, 38), sharp(46, 38)})}},
        {'F',
         54,
         {line({sharp(54, 0), sharp(0, 0), sharp(0, b)}), line({sharp(0, 38), sharp(44, 38)})}},
        {'G',
         62,
         {line({sharp(62, 0), bend(0, 0), bend(0, b), bend(62, b), sharp(62, 40), sharp(36, 40)})}},
        {'H',
         62,
         {line({sharp(0, 0), sharp(0, b)}), line({sharp(62, 0), sharp(62, b)}),
          line({sharp(0, 38), sharp(62, 38)})}},
        {'I', 0, {line({sharp(0, 0), sharp(0, b)})}},
        {'J', 54, {line({sharp(54, 0), bend(54, b), bend(0, b), sharp(0, 52)})}},
        {'K', 58, {line({sharp(0, 0), sharp(0, b)}), ray(4, 44, 56, 0), ray(22, 30, 58, b)}},
        {'L', 54, {line({sharp(0, 0), sharp(0, b), sharp(54, b)})}},
        {'M', 72, {line({sharp(0, b), sharp(0, 0), sharp(36, 52), sharp(72, 0), sharp(72, b)})}},
        {'N', 62, {line({sharp(0, b), sharp(0, 0), sharp(62, b), sharp(62, 0)})}},
        {'O', 62, {loop({bend(0, 0), bend(62, 0), bend(62, b), bend(0, b)})}},
        {'P', 60, {line({sharp(0, b), sharp(0, 0), bend(60, 0), bend(60, 42), sharp(0, 42)})}},
        {'Q',
         62,
         {loop({bend(0, 0), bend(62, 0), bend(62, b), bend(0, b)}),
          ray(40, 54, 62, b, Cap::kButt)}},
        {'R',
         60,
         {line({sharp(0, b), sharp(0, 0), bend(60, 0), bend(60, 42), sharp(0, 42)}),
          ray(24, 42, 60, b)}},
        {'S',
         60,
         {line({sharp(60, 0), bend(0, 0, 16), bend(0, 38, 16), bend(60, 38, 16), bend(60, b, 16),
                sharp(0, b)})}},
        {'T', 62, {line({sharp(0, 0), sharp(62, 0)}), line({sharp(31, 0), sharp(31, b)})}},
        {'U', 62, {line({sharp(0, 0), bend(0, b), bend(62, b), sharp(62, 0)})}},
        {'V', 66, {slash(0, 33), slash(66, 33)}},
        {'W', 88, {slash(0, 22), ray(44, 10, 22, b), ray(44, 10, 66, b), slash(88, 66)}},
        {'X', 62, {slash(0, 62), slash(62, 0)}},
        {'Y', 64, {ray(32, 40, 0, 0), ray(32, 40, 64, 0), line({sharp(32, 40), sharp(32, b)})}},
        {'Z', 60, {line({sharp(0, 0), sharp(60, 0), sharp(0, b), sharp(60, b)})}},
        {'0', 58, {loop({bend(0, 0), bend(58, 0), bend(58, b), bend(0, b)})}},
        {'1', 24, {line({sharp(0, 14), sharp(24, 0), sharp(24, b)})}},
        {'2',
         58,
         {line({sharp(0, 0), bend(58, 0), bend(58, 38), bend(0, 38), sharp(0, b), sharp(58, b)})}},
        {'3',
         58,
         {line({sharp(0, 0), bend(58, 0), bend(58, b), sharp(0, b)}),
          line({sharp(14, 38), sharp(58, 38)})}},
        {'4',
         60,
         {line({sharp(0, 0), sharp(0, 48), sharp(60, 48)}), line({sharp(44, 22), sharp(44, b)})}},
        {'5',
         58,
         {line({sharp(58, 0), sharp(0, 0), sharp(0, 36), bend(58, 36), bend(58, b), sharp(0, b)})}},
        {'6',
         58,
         {line({sharp(58, 0), bend(0, 0), bend(0, b), bend(58, b), bend(58, 38), sharp(0, 38)})}},
        {'7', 58, {line({sharp(0, 0), sharp(58, 0)}), ray(58, 0, 20, b)}},
        {'8',
         58,
         {loop({bend(0, 0), bend(58, 0), bend(58, b), bend(0, b)}),
          line({sharp(0, 38), sharp(58, 38)})}},
        {'9',
         58,
         {line({sharp(0, b), bend(58, b), bend(58, 0), bend(0, 0), bend(0, 38), sharp(58, 38)})}},
        {'.', 0, {dot(0, b)}},
        {'!', 0, {line({sharp(0, 0), sharp(0, 48)}), dot(0, b)}},
        {'-', 36, {line({sharp(0, 40), sharp(36, 40)})}},
        {':', 0, {dot(0, 30), dot(0, b)}},
        {'\'', 0, {line({sharp(0, 0), sharp(0, 18)})}},
        {'/', 44, {slash(44, 0)}},
    };
}

// Characters without a glyph, lower-case letters among them, come out as a space rather than as an
// error.
const Glyph& glyphFor(char letter) {
    static const std::vector<Glyph> glyphs = buildGlyphs();
    // The table points into glyphs, so glyphs has to be initialised first and must not change
    // afterwards. Filling the table with the space beforehand means that no entry is null.
    static const std::array<const Glyph*, 128> table = [] {
        std::array<const Glyph*, 128> byCode{};
        byCode.fill(&glyphs.front());
        for (const Glyph& glyph : glyphs) {
            byCode[static_cast<unsigned char>(glyph.letter)] = &glyph;
        }
        return byCode;
    }();
    // char may be signed. Without the cast, codes above 127 could turn into negative values and
    // pass the range check.
    const auto code = static_cast<unsigned char>(letter);
    return code < table.size() ? *table[code] : glyphs.front();
}

// One pen radius on each side of the pen centres, plus the gap to the next letter. An A at weight
// 11 and tracking 22 advances 62 + 22 + 22 = 106 units.
double advance(const Glyph& glyph, const TextStyle& style) {
    return glyph.width + 2.0 * style.weight + style.tracking;
}

// The cap height covers the ink and not just the pen centres, so a heavier pen shrinks the letter
// instead of making it taller. At weight 12 the ink is 76 + 24 = 100 units high, and a cap height
// of 15 gives 0.15 pixels a unit.
double unitsToPixels(const TextStyle& style) {
    return style.capHeight / (kBottom + 2.0 * style.weight);
}

}  // namespace

double textWidth(std::string_view text, const TextStyle& style) {
    double units = 0.0;
    for (const char letter : text) {
        units += advance(glyphFor(letter), style);
    }
    // The last letter has no gap after it. Empty text is left out, as its width would otherwise be
    // negative.
    if (!text.empty()) {
        units -= style.tracking;
    }
    return units * unitsToPixels(style);
}

// topLeft is the corner of the ink before slanting, not of the pen path. The cursor stays in font
// units, and place converts it to pixels together with each point.
ShapeSet layoutText(std::string_view text, Vec2 topLeft, const TextStyle& style) {
    const double scale = unitsToPixels(style);
    const double baseline = topLeft.y + style.capHeight;
    const auto place = [&](double cursor, Vec2 unit) {
        const double y = topLeft.y + (unit.y + style.weight) * scale;
        // The slant pivots on the baseline: points there keep their x, and those higher up move
        // right. With slant 0.12 and cap height 42, the cap line moves by 5.04 pixels.
        return Vec2{
            topLeft.x + (cursor + style.weight + unit.x) * scale + style.slant * (baseline - y), y};
    };
    ShapeSet shapes;
    double cursor = 0.0;
    for (const char letter : text) {
        const Glyph& glyph = glyphFor(letter);
        StrokeShape shape(style.weight * scale);
        for (const Stroke& stroke : glyph.strokes) {
            std::vector<Vec2> points;
            // Corners are rounded in font units, before placing, so the curves scale and lean with
            // the letter.
            for (const Vec2& unit : roundCorners(stroke.points, stroke.closed)) {
                points.push_back(place(cursor, unit));
            }
            shape.addPath(points, stroke.closed, stroke.start, stroke.end);
        }
        // Cuts off the run-on of slanted strokes, which would otherwise stick out above and below
        // the text.
        shape.clipRows(topLeft.y, baseline);
        // A space adds no shape but still moves the cursor.
        if (!glyph.strokes.empty()) {
            shapes.add(std::move(shape));
        }
        cursor += advance(glyph, style);
    }
    return shapes;
}

}  // namespace assets
