// The credits, laid over the tunnel's last frame: a dark framed panel with corner brackets and a
// title tab; everything outside it is 0, so the tunnel stays visible around it.
#include <cmath>
#include <string_view>

#include "tools/assets/font.h"
#include "tools/assets/lettering.h"
#include "tools/assets/pictures.h"

namespace assets {

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
// The two corners lie evenly around x = 160, which the title and footer use as their centre.
constexpr Vec2 kPanelTopLeft{34.0, 30.0};
constexpr Vec2 kPanelBottomRight{286.0, 174.0};
constexpr double kFrameGrey = 215.0;

struct Credit {
    std::string_view role;
    std::string_view handle;
};

// Rows are 36 pixels apart from y = 58, so the three start at 58, 94 and 130. A fourth would start
// at 166 and run into the footer at 160.
constexpr Credit kCredits[] = {
    {"CODE", "ORBISQUE"},
    {"MUSIC", "HUMDRAM"},
    {"GRAPHICS", "PIXELGRUEL"},
};

// A dark panel, faintly lined, in a bright frame with a fainter line inside it.
void framedBox(Raster<double>& canvas, Vec2 topLeft, Vec2 bottomRight, double radius) {
    // Signed distance to the box edge, negative inside. The fill and both lines come from it, so
    // they share the same corners.
    const auto box = [&](Vec2 p) { return roundedBoxDistance(p, topLeft, bottomRight, radius); };
    Raster<double> fill = coverage(kWidth, kHeight, box);
    for (int y = 0; y < kHeight; ++y) {
        const double t = (y + 0.5 - topLeft.y) / (bottomRight.y - topLeft.y);
        // Even rows are lighter than odd ones, and both darken by 10 towards the bottom. The
        // darkest is about 10, so the panel stays clear of 0, the value that lets the tunnel show.
        const double grey = (y % 2 == 0 ? 26.0 : 20.0) - 10.0 * t;
        for (int x = 0; x < kWidth; ++x) {
            // Full coverage replaces what was there, which is how the title tab hides the panel
            // frame beneath it.
            canvas.at(x, y) = canvas.at(x, y) * (1.0 - fill.at(x, y)) + grey * fill.at(x, y);
        }
    }
    // Taking the absolute distance turns the edge into a band, here 1 pixel to each side. The next
    // line centres a thinner band 4 pixels inside.
    paint(canvas, coverage(kWidth, kHeight, [&](Vec2 p) { return std::fabs(box(p)) - 1.0; }),
          kFrameGrey);
    paint(canvas, coverage(kWidth, kHeight, [&](Vec2 p) { return std::fabs(box(p) + 4.0) - 0.5; }),
          90.0);
}

// L-shaped marks just outside each corner of the panel.
void cornerBrackets(Raster<double>& canvas) {
    constexpr double kGap = 6.0;
    constexpr double kArm = 16.0;
    ShapeSet brackets;
    for (const double sx : {-1.0, 1.0}) {
        for (const double sy : {-1.0, 1.0}) {
            const Vec2 corner{sx < 0 ? kPanelTopLeft.x - kGap : kPanelBottomRight.x + kGap,
                              sy < 0 ? kPanelTopLeft.y - kGap : kPanelBottomRight.y + kGap};
            StrokeShape bracket(1.0);
            // The arms run from the corner back alongside the panel. At the top left the path is
            // (28, 40), (28, 24), (44, 24).
            bracket.addPath(
                {{corner.x, corner.y - sy * kArm}, corner, {corner.x - sx * kArm, corner.y}}, false,
                Cap::kButt, Cap::kButt);
            brackets.add(std::move(bracket));
        }
    }
    paint(canvas, coverage(kWidth, kHeight, brackets), 255.0);
}

void chromeText(Raster<double>& canvas, std::string_view text, Vec2 topLeft, double capHeight) {
    const TextStyle style{.capHeight = capHeight, .weight = 12.0, .slant = 0.15};
    // inkWidth repeats this style to measure the text, so the two have to change together.
    const LetterFinish finish{.top = topLeft.y,
                              .bottom = topLeft.y + capHeight,
                              .rimWidth = 0.8,
                              .bevelWidth = 1.2,
                              .shadowOffset = {1.0, 1.0}};
    paintLayer(canvas, chromeLetters(kWidth, kHeight, layoutText(text, topLeft, style), finish));
}

// Small upright lettering, spaced wide.
TextStyle smallStyle(double capHeight) {
    // Shared by drawing and by measuring the footer, which keeps the footer centred.
    return {.capHeight = capHeight, .weight = 11.0, .tracking = 22.0};
}

void flatText(Raster<double>& canvas, std::string_view text, Vec2 topLeft, double capHeight,
              double grey) {
    paint(canvas, coverage(kWidth, kHeight, layoutText(text, topLeft, smallStyle(capHeight))),
          grey);
}

// textWidth leaves the slant out, but the cap line leans right by slant * capHeight. For a cap
// height of 15 that adds 2.25 pixels, without which right-aligned handles would pass their margin.
double inkWidth(std::string_view text, double capHeight) {
    const TextStyle style{.capHeight = capHeight, .weight = 12.0, .slant = 0.15};
    return textWidth(text, style) + style.slant * capHeight;
}

// A dotted rule between two rows.
void dottedRule(Raster<double>& canvas, double y) {
    ShapeSet dots;
    // Runs between the same margins as the rows, 52 and 268, with a dot every 4 pixels.
    for (double x = 52.0; x <= 268.0; x += 4.0) {
        StrokeShape dot(0.7);
        // The path is a single point, so its square caps alone make the dot.
        dot.addPath({{x, y}}, false, Cap::kSquare, Cap::kSquare);
        dots.add(std::move(dot));
    }
    paint(canvas, coverage(kWidth, kHeight, dots), 80.0);
}

}  // namespace

GreyPicture creditsOverlay() {
    Raster<double> canvas(kWidth, kHeight);
    framedBox(canvas, kPanelTopLeft, kPanelBottomRight, 6.0);
    cornerBrackets(canvas);

    constexpr double kTitleCap = 11.0;
    const double titleWidth = inkWidth("CREDITS", kTitleCap);
    // Drawn after the panel and centred on its top edge at y = 30, so the tab covers that stretch
    // of the frame and the inner line. The title goes on last.
    framedBox(canvas, {160.0 - 0.5 * titleWidth - 12.0, kPanelTopLeft.y - 10.0},
              {160.0 + 0.5 * titleWidth + 12.0, kPanelTopLeft.y + 10.0}, 4.0);
    chromeText(canvas, "CREDITS", {160.0 - 0.5 * titleWidth, kPanelTopLeft.y - 5.5}, kTitleCap);

    constexpr double kHandleCap = 15.0;
    constexpr double kRoleCap = 7.0;
    double top = 58.0;
    for (const Credit& credit : kCredits) {
        // Centres the smaller role on the height of the handle: 0.5 * (15 - 7) = 4 pixels down.
        flatText(canvas, credit.role, {52.0, top + 0.5 * (kHandleCap - kRoleCap)}, kRoleCap, 150.0);
        chromeText(canvas, credit.handle, {268.0 - inkWidth(credit.handle, kHandleCap), top},
                   kHandleCap);
        top += 36.0;
        // top already points to the next row here. The values 94 and 130 give rules at 83 and 119;
        // 166 gives none, so no rule follows the last row.
        if (top < 150.0) {
            dottedRule(canvas, top - 11.0);
        }
    }
    const double footerWidth = textWidth("A KETTLEFLUX PRODUCTION", smallStyle(6.0));
    flatText(canvas, "A KETTLEFLUX PRODUCTION", {160.0 - 0.5 * footerWidth, 160.0}, 6.0, 120.0);
    return quantise(canvas);
}

}  // namespace assets
