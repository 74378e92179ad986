/*
 * Checks the lookup from a stream frame to the song position holding there: a change holds from
 * its own frame until the next, and a frame before the oldest entry gets that entry's position.
 */
#include "platform/sound/private/position_history.h"

#include <gtest/gtest.h>

namespace {

using pc::SongPosition;

TEST(PositionHistory, LooksUpThePositionHoldingAtAFrame) {
    pc::PositionHistory history;
    EXPECT_EQ(history.at(0), SongPosition{});
    history.reset(100, {0, 0, 0});
    history.append(150, {0, 0, 1});
    history.append(200, {1, 2, 0});
    struct Case {
        std::int64_t frame;
        SongPosition expected;
    };
    for (const Case& c : {Case{0, {0, 0, 0}}, Case{149, {0, 0, 0}}, Case{150, {0, 0, 1}},
                          Case{199, {0, 0, 1}}, Case{200, {1, 2, 0}}, Case{1'000'000, {1, 2, 0}}}) {
        EXPECT_EQ(history.at(c.frame), c.expected) << c.frame;
    }
}

TEST(PositionHistory, ChangeAtTheSameFrameReplacesTheLastEntry) {
    pc::PositionHistory history;
    history.reset(0, {0, 0, 0});
    history.append(0, {4, 3, 0});
    // Frame -1 precedes every entry and so shows the oldest: the one from reset must be gone, not
    // just followed by a second at frame 0.
    EXPECT_EQ(history.at(-1), (SongPosition{4, 3, 0}));
    EXPECT_EQ(history.at(0), (SongPosition{4, 3, 0}));
}

TEST(PositionHistory, RingKeepsTheNewestChanges) {
    pc::PositionHistory history;
    history.reset(0, {0, 0, 0});
    const int total = static_cast<int>(pc::PositionHistory::kCapacity) * 3;
    for (int i = 1; i <= total; ++i) {
        history.append(i * 10, {i / 64, 0, i % 64});
    }
    // Change i lies at frame 10 * i, so 5 frames past the last finds change total, and 5 before it
    // still finds total - 1.
    EXPECT_EQ(history.at(total * 10 + 5), (SongPosition{total / 64, 0, total % 64}));
    EXPECT_EQ(history.at(total * 10 - 5), (SongPosition{(total - 1) / 64, 0, (total - 1) % 64}));
    // Older than anything kept: the oldest kept.
    const int oldest = total - static_cast<int>(pc::PositionHistory::kCapacity) + 1;
    EXPECT_EQ(history.at(0), (SongPosition{oldest / 64, 0, oldest % 64}));
}

}  // namespace
