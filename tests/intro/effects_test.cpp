#include "intro/effects.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "intro/frame_buffer.h"

namespace intro {
namespace {

class FrameTest : public testing::Test {
  protected:
    void SetUp() override { allocateFrameBuffer(); }
    // googletest calls this after a failed ASSERT in the test body too, so the next test can
    // allocate afresh.
    void TearDown() override { freeFrameBuffer(); }

    static Pixel at(int x, int y) { return frameBuffer()[y * kScreenWidth + x]; }
};

// ---- Blitters ----------------------------------------------------------------------------

struct Placement {
    // The top left corner on the screen; it may be negative or past the right or lower edge.
    int x;
    int y;
    int width;
    int height;
};
// googletest prints the parameter of a failed test through this.
void PrintTo(const Placement& p, std::ostream* os) {
    *os << p.width << "x" << p.height << " at (" << p.x << ", " << p.y << ")";
}

class BlitterTest : public FrameTest, public testing::WithParamInterface<Placement> {
  protected:
    // Its three colour bytes differ, so no grey pixel can be mistaken for it.
    static constexpr Pixel kBackdrop = 0x123456;

    // Every picture value is distinct and non-zero, except a transparent 0 on each fifth pixel.
    static std::vector<std::uint8_t> greyPicture(const Placement& p) {
        std::vector<std::uint8_t> picture(static_cast<std::size_t>(p.width * p.height));
        for (std::size_t i = 0; i < picture.size(); ++i) {
            picture[i] = i % 5 == 0 ? 0 : static_cast<std::uint8_t>(1 + i % 250);
        }
        return picture;
    }

    // What the screen must show at (x, y): the picture pixel there, if any, else the backdrop.
    template <typename Value>
    static const Value* covering(const Placement& p, const std::vector<Value>& picture, int x,
                                 int y) {
        const int column = x - p.x;
        const int row = y - p.y;
        // For the banner at x = -639, screen x = 0 is column 639, the last one, and x = 1 is
        // column 640, already outside.
        if (column < 0 || column >= p.width || row < 0 || row >= p.height) {
            return nullptr;
        }
        // A pointer keeps "no picture here" (null) apart from a picture value of 0, which the grey
        // blitter skips and the colour one draws.
        return &picture[static_cast<std::size_t>(row * p.width + column)];
    }
};

TEST_P(BlitterTest, GreyPictureLandsClippedWithZeroTransparent) {
    const Placement p = GetParam();
    const std::vector<std::uint8_t> picture = greyPicture(p);
    // Filling the whole screen first lets the loop below also catch pixels written outside the
    // picture.
    std::ranges::fill(frameBuffer(), kBackdrop);
    drawGreyImage(p.x, p.y, p.width, p.height, picture);
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            const std::uint8_t* value = covering(p, picture, x, y);
            // The multiplication copies the grey value into blue, green and red: 2 becomes
            // 020202h.
            const Pixel expected = value && *value != 0 ? *value * 0x010101u : kBackdrop;
            ASSERT_EQ(at(x, y), expected) << "at (" << x << ", " << y << ")";
        }
    }
}

TEST_P(BlitterTest, ColorPictureLandsClippedAndOpaque) {
    const Placement p = GetParam();
    std::vector<Pixel> picture(static_cast<std::size_t>(p.width * p.height));
    for (std::size_t i = 0; i < picture.size(); ++i) {
        picture[i] = static_cast<Pixel>(i * 2654435761u) & 0xFFFFFF;  // zeros are drawn too
    }
    picture[0] = 0;
    std::ranges::fill(frameBuffer(), kBackdrop);
    drawColorImage(p.x, p.y, p.width, p.height, picture);
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            const Pixel* value = covering(p, picture, x, y);
            ASSERT_EQ(at(x, y), value ? *value : kBackdrop) << "at (" << x << ", " << y << ")";
        }
    }
}

// Both blitter tests run for each placement. The one at (300, -30) leaves 20 columns and 20 rows
// on the screen, clipped on two sides at once.
INSTANTIATE_TEST_SUITE_P(Placements, BlitterTest,
                         testing::Values(Placement{0, 0, 320, 200},     // the whole screen
                                         Placement{-3, 10, 40, 20},     // first 3 columns off
                                         Placement{0, 150, 320, 80},    // only 50 rows on
                                         Placement{-639, 60, 640, 80},  // the banner's last column
                                         Placement{-642, 60, 640, 80},  // the banner gone
                                         Placement{300, -30, 64, 50},   // past right and top
                                         Placement{10, 199, 5, 5},      // one row on
                                         Placement{0, 200, 320, 80}));  // below the screen

// ---- Tunnel table ------------------------------------------------------------------------

struct TunnelCell {
    int x;
    int y;
    int distance;
    int angle;
};

TEST(TunnelTableTest, CellsOfTheCentredTable) {
    auto table = std::make_unique<TunnelTable>();
    buildTunnelTable(*table, 160.0f, 100.0f);
    // Angles count 256 to the turn, from 0 straight below the centre through 64 on its right to
    // 128 above it. So (319, 199), below and to the right, gets 41, between 0 and 64.
    const TunnelCell cells[] = {
        {160, 100, 0, 64},  // the centre counts as one pixel to the right
        {161, 100, 0, 64}, {160, 101, 0, 0}, {160, 99, 0, 128}, {0, 0, 78, 169}, {319, 199, 78, 41},
    };
    for (const TunnelCell& cell : cells) {
        EXPECT_EQ((*table)[cell.y * kScreenWidth + cell.x], cell.distance * 256 + cell.angle)
            << "at (" << cell.x << ", " << cell.y << ")";
    }
}

TEST(TunnelTableTest, DistancesSpanTheTexturesFirstRows) {
    auto table = std::make_unique<TunnelTable>();
    buildTunnelTable(*table, 160.0f, 100.0f);
    int farthest = 0;
    for (const std::uint16_t entry : *table) {
        // The high byte is the distance, which the composite uses as the texture row.
        farthest = std::max(farthest, entry >> 8);
    }
    EXPECT_EQ(farthest, 78);
}

// ---- Streaks -----------------------------------------------------------------------------

TEST(StreaksTest, ComeFromTheUnseededGenerator) {
    const Streaks streaks = makeStreaks();
    // The generator's first draws are 16838, 5758, 10113, 17515.
    EXPECT_EQ(streaks[0].intensity, 16838 % 128 + 128);
    // Each streak takes two draws, intensity before column: streak 0 gets 70 + 128 = 198 and
    // column 126. Swapping the draws would change both.
    EXPECT_EQ(streaks[0].column, 5758 % 256);
    EXPECT_EQ(streaks[1].intensity, 10113 % 128 + 128);
    EXPECT_EQ(streaks[1].column, 17515 % 256);
    for (const Streak& streak : streaks) {
        EXPECT_GE(streak.intensity, 128);
    }
}

struct StreakColumn {
    int intensity;
    // Pairs of a texture row and the value expected there in column 7.
    std::vector<std::pair<int, int>> rowValues;
};

TEST(StreaksTest, ColumnFadesWithDistanceAndSaturates) {
    // The expected value is intensity + 1 - row, held between 0 and 255. Intensity 200 gives 201
    // in row 0 and reaches 0 in row 201; intensity 255 would give 256 in row 0 and stays at 255.
    const StreakColumn cases[] = {
        {200, {{0, 201}, {1, 200}, {200, 1}, {201, 0}, {255, 0}}},
        {255, {{0, 255}, {1, 255}, {2, 254}, {255, 1}}},
        {128, {{0, 129}, {128, 1}, {129, 0}}},
    };
    for (const StreakColumn& c : cases) {
        auto texture = std::make_unique<StreakTexture>();
        Streaks streaks{};
        for (Streak& streak : streaks) {  // every streak on column 7, the last one wins
            streak = {7, 130};
        }
        // At intensity 128 the last streak is dimmer than the 130 of the others. They leave 130 +
        // 1 - 129 = 2 in row 129, and the expected 0 shows that a later streak overwrites the
        // column, zeros included.
        streaks.back().intensity = static_cast<std::uint8_t>(c.intensity);
        // Streak 255 is odd: it wrote column 7 last, then moved right.
        drawStreaks(*texture, streaks, 1);
        for (const auto& [row, value] : c.rowValues) {
            EXPECT_EQ((*texture)[row * 256 + 7], value)
                << "intensity " << c.intensity << ", row " << row;
        }
        EXPECT_EQ(streaks.back().column, 8);
    }
}

TEST(StreaksTest, OddStreaksMoveRightEvenOnesLeftWrapping) {
    auto texture = std::make_unique<StreakTexture>();
    Streaks streaks{};
    // Streaks 0 and 1 start at the edges they cross: 0 - 1 wraps to 255 and 255 + 1 to 0. Streaks
    // 2 and 3 share column 100 and part to 99 and 101, so the direction depends on the index
    // alone.
    streaks[0] = {0, 200};
    streaks[1] = {255, 200};
    streaks[2] = {100, 200};
    streaks[3] = {100, 200};
    animateStreaks(*texture, streaks, 1);
    EXPECT_EQ(streaks[0].column, 255);
    EXPECT_EQ(streaks[1].column, 0);
    EXPECT_EQ(streaks[2].column, 99);
    EXPECT_EQ(streaks[3].column, 101);
}

struct Smoothing {
    std::size_t seed;  // the one cell holding 255 before the pass
    std::vector<std::pair<std::size_t, int>> cellValues;
};

TEST(StreaksTest, SmoothingRunsInPlaceInIncreasingOrderAndWraps) {
    // A cell becomes the sum of its left, right, upper and lower neighbours divided by 4, rounded
    // down; its own value does not count. Cells 744 and 999 come before seed 1000 and still read
    // 255, giving 63. Cell 1000 then reads 63 + 63 = 126 and becomes 31, and cell 1001 reads 31 +
    // 15 = 46 and becomes 11.
    const Smoothing cases[] = {
        // Cells after the seed already see the new values before them: a pass over a copy
        // would leave 0 at the seed and 63 right of it and below it.
        {1000,
         {{744, 63},
          {999, 63},
          {1000, 31},
          {745, 15},
          {1001, 11},
          {1255, 15},
          {1256, 11},
          {743, 0},
          {1002, 3}}},
        // The last cell's neighbours are the first cell and the first row.
        {65535, {{0, 63}, {255, 63}, {65279, 63}, {65534, 63}, {65535, 63}}},
    };
    for (const Smoothing& c : cases) {
        auto texture = std::make_unique<StreakTexture>();
        (*texture)[c.seed] = 255;
        // Seed 65535 is visited last, when its neighbours 65534, 65279, 0 and 255 all hold 63, so
        // it becomes 252 / 4 = 63.
        smoothTexture(*texture);
        for (const auto& [cell, value] : c.cellValues) {
            EXPECT_EQ((*texture)[cell], value) << "seed " << c.seed << ", cell " << cell;
        }
    }
}

// ---- Tunnel composite --------------------------------------------------------------------

TEST_F(FrameTest, TunnelAddsSaturatingAndKeepsByteThree) {
    auto table = std::make_unique<TunnelTable>();
    auto texture = std::make_unique<StreakTexture>();
    struct Case {
        Pixel before;
        std::uint8_t value;
        Pixel after;
    };
    // The same value is added to blue, green and red, each stopping at 255 by itself. In the first
    // case a carry out of blue, 250 + 10 = 260, would turn green into 15h instead of 14h.
    const Case cases[] = {
        {0x00000AFA, 10, 0x000A14FF},  // blue 250, green 10, red 0 plus 10
        {0xFF0A0AFA, 10, 0xFF1414FF},  // byte 3 left alone
        {0x00FFFFFF, 200, 0x00FFFFFF},
        {0x00123456, 0, 0x00123456},
    };
    // Each case has a pixel and a texture cell of its own: case 2 reads cell 0203h through table
    // entry 2, so a lookup through the wrong entry or cell gives a wrong sum.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        (*table)[i] = static_cast<std::uint16_t>(0x0100 * i + 3);  // distance i, angle 3
        (*texture)[0x0100 * i + 3] = cases[i].value;
        frameBuffer()[i] = cases[i].before;
    }
    addTunnel(*table, *texture);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(frameBuffer()[i], cases[i].after) << "case " << i;
    }
}

}  // namespace
}  // namespace intro
