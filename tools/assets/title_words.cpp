#include <algorithm>
#include <string_view>

#include "tools/assets/font.h"
#include "tools/assets/lettering.h"
#include "tools/assets/pictures.h"
#include "tools/assets/stable_math.h"

namespace assets {

namespace {

constexpr int kWordWidth = 320;
constexpr int kWordHeight = 80;
constexpr int kBannerWidth = 640;
constexpr double kSlant = 0.2;
constexpr double kWeight = 13.0;

enum class Align { kLeft, kCentre, kRight };

// One line of chrome text whose ink box (slant included) starts, is centred or ends at `x`.
GreyPicture chromeLine(int width, int height, std::string_view text, double capHeight, double x,
                       double top, Align align) {
    const TextStyle style{.capHeight = capHeight, .weight = kWeight, .slant = kSlant};
    const double inkWidth = textWidth(text, style) + kSlant * capHeight;
    const double left =
        align == Align::kLeft ? x : (align == Align::kCentre ? x - 0.5 * inkWidth : x - inkWidth);
    const ShapeSet shapes = layoutText(text, {left, top}, style);
    const LetterFinish finish{.top = top,
                              .bottom = top + capHeight,
                              .rimWidth = capHeight * 0.045,
                              .bevelWidth = capHeight * 0.07,
                              .shadowOffset = {capHeight * 0.06, capHeight * 0.06}};
    return quantise(chromeLetters(width, height, shapes, finish).grey);
}

}  // namespace

// THEY and ARE share the screen rows 40 to 79, so their ink keeps to separate rows.
GreyPicture theyWord() {
    return chromeLine(kWordWidth, kWordHeight, "THEY", 48.0, 14.0, 5.0, Align::kLeft);
}

GreyPicture areWord() {
    return chromeLine(kWordWidth, kWordHeight, "ARE", 50.0, 306.0, 22.0, Align::kRight);
}

GreyPicture comingWord() {
    return chromeLine(kWordWidth, kWordHeight, "COMING", 54.0, 160.0, 12.0, Align::kCentre);
}

// The largest letters that fit the banner with a margin, between two rails that fade out at
// both ends.
GreyPicture bannerLine() {
    constexpr std::string_view kText = "HELLO EARTHLINGS";
    constexpr double kMargin = 14.0;
    const double perPixelOfCap = textWidth(kText, {.capHeight = 1.0, .weight = kWeight}) + kSlant;
    const double capHeight = std::min(44.0, (kBannerWidth - 2.0 * kMargin) / perPixelOfCap);
    GreyPicture banner = chromeLine(kBannerWidth, kWordHeight, kText, capHeight, 320.0,
                                    0.5 * (kWordHeight - capHeight) - 2.0, Align::kCentre);
    for (const int row : {5, 6, kWordHeight - 7, kWordHeight - 6}) {
        for (int x = 0; x < kBannerWidth; ++x) {
            const double fade =
                smoothStep(0.0, 120.0, x) * smoothStep(0.0, 120.0, kBannerWidth - x);
            banner.at(x, row) = toByte(110.0 * fade);
        }
    }
    return banner;
}

}  // namespace assets
