// The enlargement on lanes and by the table against the rule itself, pixel by pixel, over random
// images of many sizes: every byte the same, nothing written outside the destination.
#include "display/enlargement_lanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "display/enlargement.h"
#include "numeric/cpu_features.h"

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace display {
namespace {

constexpr std::uint8_t kGuard = 0xEE;

// Steps 1 to 5 of the enlargement, one destination pixel at a time.
void enlargeByRule(ImageView source, std::uint8_t* destination, Rectangle area) {
    const InterpolationTable& t = interpolationTable;
    const int columnStep = sampleStep(source.width, area.width);
    const int rowStep = sampleStep(source.height, area.height);
    for (int y = 0; y < area.height; ++y) {
        const Sample row = sampleAt(y * rowStep);
        for (int x = 0; x < area.width; ++x) {
            const Sample column = sampleAt(x * columnStep);
            const int right = std::min(column.index + 1, source.width - 1);
            const auto at = [&](int sx, int sy, int c) {
                return source.pixels[(sy * source.width + sx) * 4 + c];
            };
            std::uint8_t* out = destination + ((area.y + y) * area.width + area.x + x) * 4;
            const int wy = row.weight;
            const int wx = column.weight;
            for (int c = 0; c < 3; ++c) {
                int sum = t[wy][wx][at(column.index, row.index, c)] +
                          t[wy][15 - wx][at(right, row.index, c)];
                if (wy != 15) {
                    sum += t[15 - wy][wx][at(column.index, row.index + 1, c)] +
                           t[15 - wy][15 - wx][at(right, row.index + 1, c)];
                }
                out[c] = static_cast<std::uint8_t>(sum);
            }
            out[3] = wy == 15 ? at(column.index, row.index, 3) : 0;
        }
    }
}

struct Size {
    int sourceWidth, sourceHeight, width, height, x0, y0;
};

std::vector<std::uint8_t> randomImage(std::mt19937& random, int pixels) {
    // Mostly the ends, where the table is patched, and everything between.
    std::uniform_int_distribution<int> pick(0, 9);
    std::uniform_int_distribution<int> any(0, 255);
    std::vector<std::uint8_t> image(static_cast<std::size_t>(pixels) * 4);
    for (std::uint8_t& byte : image) {
        const int p = pick(random);
        byte = static_cast<std::uint8_t>(p == 0 ? 0 : p == 1 ? 255 : p == 2 ? 1 : any(random));
    }
    return image;
}

class EnlargementLanes : public ::testing::Test {
  protected:
    // Each way of enlarging `source`, into a screen with guard bytes after the destination area.
    template <typename Enlarge>
    static std::vector<std::uint8_t> screen(const Size& s, const std::vector<std::uint8_t>& source,
                                            Enlarge enlarge) {
        const auto area = static_cast<std::size_t>((s.y0 + s.height) * s.width + s.x0) * 4;
        std::vector<std::uint8_t> pixels(area + 64, kGuard);
        enlarge(ImageView{source.data(), s.sourceWidth, s.sourceHeight}, pixels.data(),
                Rectangle{s.x0, s.y0, s.width, s.height});
        return pixels;
    }

    // True when the lanes served the size.
    static bool sameAsTheRule(const Size& s, const std::vector<std::uint8_t>& source) {
        const std::vector<std::uint8_t> rule = screen(s, source, enlargeByRule);
        EXPECT_EQ(screen(s, source, upscaleFramePlain), rule);
        bool served = false;
        const std::vector<std::uint8_t> lanes =
            screen(s, source, [&](ImageView from, std::uint8_t* to, Rectangle area) {
                served = upscaleFrameLanes(from, to, area);
            });
        if (served) {
            EXPECT_EQ(lanes, rule);
        } else {
            EXPECT_TRUE(std::all_of(lanes.begin(), lanes.end(),
                                    [](std::uint8_t byte) { return byte == kGuard; }));
        }
        EXPECT_EQ(screen(s, source, upscaleFrame), rule);
        return served;
    }
};

TEST_F(EnlargementLanes, GiveTheRulesBytesOnTheScenesSizesAndEdgeCases) {
    const Size kSizes[] = {
        {80, 50, 320, 200, 0, 0},  // the designed grid
        {1, 2, 320, 200, 0, 0},    // one column: every right neighbour is the column itself
        {2, 2, 8, 8, 0, 0},         {79, 49, 320, 200, 0, 0},   {200, 125, 320, 200, 0, 0},
        {319, 199, 320, 200, 0, 0},  // columns too far apart for the lanes
        {80, 50, 13, 9, 0, 0},       // a last block over the one before
        {80, 50, 7, 5, 0, 0},        // narrower than the lanes
        {160, 100, 640, 400, 3, 2}, {320, 200, 640, 400, 0, 0}, {321, 4, 642, 8, 0, 0},
    };
    std::mt19937 random(1);
    for (const Size& s : kSizes) {
        SCOPED_TRACE(::testing::Message() << s.sourceWidth << "x" << s.sourceHeight << " to "
                                          << s.width << "x" << s.height);
        sameAsTheRule(s, randomImage(random, s.sourceWidth * s.sourceHeight));
    }
}

TEST_F(EnlargementLanes, GiveTheRulesBytesOnRandomSizes) {
    std::mt19937 random(2);
    std::uniform_int_distribution<int> sourceSide(1, 120);
    std::uniform_int_distribution<int> side(8, 640);
    int served = 0;
    for (int i = 0; i < 300; ++i) {
        const int width = side(random);
        const Size s{std::min(sourceSide(random), width),
                     sourceSide(random),
                     width,
                     side(random) / 2 + 1,
                     i % 3,
                     i % 2};
        SCOPED_TRACE(::testing::Message() << s.sourceWidth << "x" << s.sourceHeight << " to "
                                          << s.width << "x" << s.height);
        served += sameAsTheRule(s, randomImage(random, s.sourceWidth * s.sourceHeight)) ? 1 : 0;
        if (HasFailure()) {
            return;
        }
    }
    if (numeric::hasAvx2()) {
        EXPECT_GT(served, 200);
    }
}

#if defined(__x86_64__)
// The lanes round by the processor's conversion, so under another rounding mode they stand
// aside and the table gives the frame.
TEST_F(EnlargementLanes, StandAsideUnlessTheConversionRoundsToNearest) {
    std::mt19937 random(3);
    const Size s{80, 50, 320, 200, 0, 0};
    const std::vector<std::uint8_t> source = randomImage(random, 80 * 50);
    const std::vector<std::uint8_t> table = screen(s, source, upscaleFramePlain);
    const unsigned int saved = _mm_getcsr();
    _mm_setcsr((saved & ~0x6000u) | 0x2000u);  // toward minus infinity
    std::vector<std::uint8_t> out(table.size(), kGuard);
    const bool served = upscaleFrameLanes({source.data(), 80, 50}, out.data(), {0, 0, 320, 200});
    upscaleFrame({source.data(), 80, 50}, out.data(), {0, 0, 320, 200});
    _mm_setcsr(saved);
    EXPECT_FALSE(served);
    EXPECT_EQ(out, table);
}
#endif

}  // namespace
}  // namespace display
