// The window's look worked out on the processor, against the two passes it stands for: a nearest
// enlargement by whole multiples, then a linear scale (sampling at pixel centres, edges clamped)
// to the place, here in double precision.
#include "platform/host/sharp_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/support/noise_picture.h"

namespace pc {
namespace {

Picture noise(int width, int height) {
    return test_support::noisePicture(width, height, 12345);
}

int channel(std::uint32_t pixel, int shift) {
    return static_cast<int>((pixel >> shift) & 0xFF);
}

// Where a linear sample of output pixel i lands in an enlargement of `multiple` x `source`.
struct Sample {
    int first;
    int second;
    double weight;
};

Sample sampleAt(int i, int source, int place) {
    const int multiple = (place + source - 1) / source;
    const int enlarged = multiple * source;
    const double at = (i + 0.5) * enlarged / place - 0.5;
    const int texel = static_cast<int>(std::floor(at));
    return {std::clamp(texel, 0, enlarged - 1) / multiple,
            std::clamp(texel + 1, 0, enlarged - 1) / multiple, at - std::floor(at)};
}

double twoPasses(const Picture& picture, int x, int y, int width, int height, int shift) {
    const Sample across = sampleAt(x, picture.width, width);
    const Sample down = sampleAt(y, picture.height, height);
    const auto at = [&](int column, int row) { return channel(picture.at(column, row), shift); };
    const double top = at(across.first, down.first) * (1 - across.weight) +
                       at(across.second, down.first) * across.weight;
    const double bottom = at(across.first, down.second) * (1 - across.weight) +
                          at(across.second, down.second) * across.weight;
    return top * (1 - down.weight) + bottom * down.weight;
}

struct Place {
    int sourceWidth, sourceHeight, width, height;
};

class SharpScalerTest : public testing::TestWithParam<Place> {};

// Within two levels of the two passes everywhere (each pass rounds, its weights in 256ths); the
// rows beyond the place's width untouched.
TEST_P(SharpScalerTest, GivesTheTwoPassesPicture) {
    const Place place = GetParam();
    const Picture picture = noise(place.sourceWidth, place.sourceHeight);
    const int pitch = place.width + 7;
    constexpr std::uint32_t kUntouched = 0xABCDEF;
    std::vector<std::uint32_t> out(static_cast<std::size_t>(pitch) * place.height, kUntouched);
    SharpScaler scaler;
    for (int pass = 0; pass < 2; ++pass) {  // the second from the tables of the first
        scaler.scale(picture, place.width, place.height, out.data(), pitch);
        for (int y = 0; y < place.height; ++y) {
            for (int x = 0; x < pitch; ++x) {
                const std::uint32_t shown = out[static_cast<std::size_t>(y) * pitch + x];
                if (x >= place.width) {
                    ASSERT_EQ(shown, kUntouched) << x << "," << y;
                    continue;
                }
                ASSERT_EQ(shown >> 24, 0u);
                for (const int shift : {0, 8, 16}) {
                    ASSERT_LE(std::abs(channel(shown, shift) -
                                       twoPasses(picture, x, y, place.width, place.height, shift)),
                              2.0)
                        << x << "," << y << " channel " << shift;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Places, SharpScalerTest,
                         testing::Values(Place{320, 200, 960, 720},    // the default window
                                         Place{320, 200, 1440, 1080},  // 4.5 across
                                         Place{320, 200, 320, 240},    // one to one across
                                         Place{640, 400, 666, 500},    // just over one
                                         Place{640, 480, 640, 480},    // a plain copy
                                         Place{7, 5, 23, 13}));

// Whole multiples blend nothing: every pixel a block of whole pixels, as in the window test.
TEST(SharpScalerBlocks, StripesThreeTimesAcrossStayPure) {
    Picture stripes{320, 200, {}};
    for (int i = 0; i < 320 * 200; ++i) {
        stripes.pixels.push_back(i % 2 == 0 ? 0xFF2000u : 0x00E040u);
    }
    std::vector<std::uint32_t> out(960 * 600);
    SharpScaler().scale(stripes, 960, 600, out.data(), 960);
    for (int y = 0; y < 600; y += 37) {
        for (int x = 0; x < 960; ++x) {
            ASSERT_EQ(out[y * 960 + x], x / 3 % 2 == 0 ? 0xFF2000u : 0x00E040u) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace pc
