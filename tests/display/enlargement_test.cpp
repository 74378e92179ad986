// The interpolation table and the bilinear enlargement of the 80 x 50 grid to 320 x 200.
#include "display/enlargement.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace display {
namespace {

constexpr int kGridWidth = 80;
constexpr int kGridHeight = 50;
constexpr int kWidth = 320;
constexpr int kHeight = 200;

class Enlargement : public ::testing::Test {
  protected:
    // A grid image where every pixel is given by `channel(x, y, c)`.
    template <typename F>
    static std::vector<std::uint8_t> grid(F channel) {
        std::vector<std::uint8_t> image(kGridWidth * kGridHeight * 4);
        for (int y = 0; y < kGridHeight; ++y) {
            for (int x = 0; x < kGridWidth; ++x) {
                for (int c = 0; c < 4; ++c) {
                    image[(y * kGridWidth + x) * 4 + c] =
                        static_cast<std::uint8_t>(channel(x, y, c));
                }
            }
        }
        return image;
    }

    static std::vector<std::uint8_t> enlarge(const std::vector<std::uint8_t>& source) {
        std::vector<std::uint8_t> screen(kWidth * kHeight * 4 + 16, 0xEE);  // with a guard
        upscaleFrame({source.data(), kGridWidth, kGridHeight}, screen.data(),
                     {0, 0, kWidth, kHeight});
        return screen;
    }

    static int at(const std::vector<std::uint8_t>& image, int width, int x, int y, int c) {
        return image[(y * width + x) * 4 + c];
    }
};

TEST_F(Enlargement, TableQuadruplesGiveBackEveryValueAndEndsArePatched) {
    const InterpolationTable& t = interpolationTable;
    for (int p = 0; p < 16; ++p) {
        for (int q = 0; q < 16; ++q) {
            for (int k = 1; k < 255; ++k) {
                ASSERT_EQ(t[p][q][k] + t[p][15 - q][k] + t[15 - p][q][k] + t[15 - p][15 - q][k], k)
                    << p << " " << q << " " << k;
                ASSERT_LE(std::abs(t[p][q][k] - k * p * q / 225.0), 2.0)
                    << p << " " << q << " " << k;
            }
            EXPECT_EQ(t[p][q][0], t[p][q][1]);
            EXPECT_EQ(t[p][q][255], t[p][q][254]);
        }
    }
}

struct EntryCase {
    int p, q, k;
    int value;
};

// Weights and values held as floats: products such as 1/15 x 15 and 3/15 x 15 come out as exact
// integers, so the rounding meets exact halves and takes them to even. Wider arithmetic, or
// halves away from zero, would give 1, 3, 1 and 13.
TEST_F(Enlargement, TableRoundsHalvesOfSinglePrecisionProductsToEven) {
    const EntryCase kEntries[] = {
        {15, 1, 15, 0},    // fx k = 1.0, less 0.5
        {15, 3, 15, 2},    // fx k = 3.0, less 0.5
        {1, 14, 15, 0},    // fy k = 1.0
        {14, 14, 15, 15},  // k - m - o + l, m and o from exact halves
    };
    for (const EntryCase& e : kEntries) {
        EXPECT_EQ(interpolationTable[e.p][e.q][e.k], e.value) << e.p << " " << e.q << " " << e.k;
    }
}

struct UniformCase {
    int value;
    int shown;
};

class UniformArea : public Enlargement, public ::testing::WithParamInterface<UniformCase> {};

// The end patch: black comes out as 1 and white as 254; everything between keeps its value.
TEST_P(UniformArea, KeepsItsValueExceptAtTheEnds) {
    const UniformCase u = GetParam();
    const std::vector<std::uint8_t> screen = enlarge(grid([&](int, int, int) { return u.value; }));
    for (int i = 0; i < kWidth * kHeight; ++i) {
        for (int c = 0; c < 3; ++c) {
            ASSERT_EQ(screen[i * 4 + c], u.shown) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Values, UniformArea,
                         ::testing::Values(UniformCase{0, 1}, UniformCase{1, 1},
                                           UniformCase{128, 128}, UniformCase{254, 254},
                                           UniformCase{255, 254}));

TEST_F(Enlargement, SamplesColumnsWithStep63AndRowsWithStep62) {
    // Every grid column and row its own value: 3 per column in blue, 5 per row in green.
    const std::vector<std::uint8_t> source = grid([](int x, int y, int c) {
        return c == 0 ? 3 * x + 1 : c == 1 ? 5 * y + 1 : 0;
    });
    const std::vector<std::uint8_t> screen = enlarge(source);
    const auto blue = [&](int x, int y) { return at(screen, kWidth, x, y, 0); };
    const auto green = [&](int x, int y) { return at(screen, kWidth, x, y, 1); };
    EXPECT_EQ(blue(0, 0), 1) << "source column 0";
    EXPECT_EQ(blue(4, 0), 4) << "destination column 4 takes source column 1 at full weight";
    // The last column: 7/15 of source column 78 and 8/15 of column 79.
    EXPECT_NEAR(blue(kWidth - 1, 0), (7 * 235 + 8 * 238) / 15.0, 1.0);
    EXPECT_EQ(green(0, 0), 1);
    // Row 199 at p = 12338: source row 48 with weight 12, row 49 with 3.
    EXPECT_NEAR(green(0, kHeight - 1), (12 * 241 + 3 * 246) / 15.0, 1.0);
    for (int x = 1; x < kWidth; ++x) {
        ASSERT_GE(blue(x, 0), blue(x - 1, 0)) << x;
    }
    for (int y = 1; y < kHeight; ++y) {
        ASSERT_GE(green(0, y), green(0, y - 1)) << y;
    }
}

TEST_F(Enlargement, FourthByteIsTheSourcesOnSourceRowsElseZero) {
    const std::vector<std::uint8_t> screen =
        enlarge(grid([](int, int, int c) { return c == 3 ? 0x5A : 100; }));
    EXPECT_EQ(at(screen, kWidth, 10, 0, 3), 0x5A) << "row 0 lies on source row 0";
    EXPECT_EQ(at(screen, kWidth, 10, 1, 3), 0) << "row 1 lies between source rows";
}

TEST_F(Enlargement, WritesExactlyTheDestinationArea) {
    const std::vector<std::uint8_t> screen = enlarge(grid([](int, int, int) { return 50; }));
    for (std::size_t i = kWidth * kHeight * 4; i < screen.size(); ++i) {
        EXPECT_EQ(screen[i], 0xEE) << i;
    }
}

TEST_F(Enlargement, StartsAtTheGivenRowAndColumn) {
    const std::vector<std::uint8_t> source =
        grid([](int x, int, int c) { return c == 0 ? x + 1 : 9; });
    std::vector<std::uint8_t> screen(kWidth * (kHeight + 2) * 4, 0);
    upscaleFrame({source.data(), kGridWidth, kGridHeight}, screen.data(), {2, 1, kWidth, kHeight});
    EXPECT_EQ(at(screen, kWidth, 0, 0, 1), 0) << "row 0 not written";
    EXPECT_EQ(at(screen, kWidth, 2, 1, 0), 1) << "source (0, 0) lands at (2, 1)";
    EXPECT_EQ(at(screen, kWidth, 6, 1, 0), 2);
}

// A grid of one column: every destination column samples it, and the weightless neighbour
// stays inside the image.
TEST_F(Enlargement, OneColumnSourceFillsTheRow) {
    std::vector<std::uint8_t> source(4 * 2, 0);
    source[0] = 100;
    source[4] = 100;
    std::vector<std::uint8_t> screen(kWidth * kHeight * 4, 0);
    upscaleFrame({source.data(), 1, 2}, screen.data(), {0, 0, kWidth, kHeight});
    EXPECT_EQ(at(screen, kWidth, 0, 0, 0), 100);
    EXPECT_EQ(at(screen, kWidth, kWidth - 1, kHeight - 1, 0), 100);
}

}  // namespace
}  // namespace display
