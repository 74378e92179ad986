// Platform time in exact units: frame ends, the sound kit's ticks and samples, the interval
// timer and the counter, counted against each other without a rounding on the way.
#include "platform/machine/time_base.h"

#include <gtest/gtest.h>

#include <limits>

namespace pc {
namespace {

constexpr Rate kTicks70Hz{70000, 1000};

TEST(TimeBase, SeventyTicksASecondAreExactlyNAtFrameN) {
    const TimeBase base(70);
    EXPECT_EQ(base.unitsPerSecond(), 7'000'000'000);
    for (std::int64_t n = 0; n <= 1'000'000; ++n) {
        const std::int64_t end = n * base.unitsPerFrame();
        ASSERT_EQ(base.eventsBy(end, kTicks70Hz), n) << "frame " << n;
        ASSERT_EQ(base.eventsBy(end - 1, kTicks70Hz), std::max<std::int64_t>(n - 1, 0)) << n;
    }
}

// Counts at the edges of their rounding: a frame's end, one unit before it, and rates that do
// not divide the frame rate.
TEST(TimeBase, CountsAtTheRoundingEdges) {
    struct Case {
        int fps;
        std::int64_t frames;  // the time: that many frames, less `early` units
        std::int64_t early;
        Rate rate;
        std::int64_t events;
    };
    const Case cases[] = {
        {70, 7, 0, kTicks70Hz, 7},
        {70, 6, 0, kTicks70Hz, 6},  // whole nanoseconds gave 5: a double tick every seventh frame
        {70, 1, 1, kTicks70Hz, 0},
        {70, 1'000'000, 0, kTicks70Hz, 1'000'000},
        {70, 999'999, 1, kTicks70Hz, 999'998},
        {70, 7, 0, Rate{48000}, 4800},  // samples: 4800 / 7 a frame
        {70, 1, 0, Rate{48000}, 685},
        {70, 6, 0, Rate{48000}, 4114},
        {70, 7, 1, Rate{48000}, 4799},
        {70, 1, 0, Rate{44100}, 630},
        {70, 70, 0, Rate{3'000'000'000}, 3'000'000'000},
        {70, 1, 0, Rate{3'000'000'000}, 42'857'142},
        {60, 60, 0, kTicks70Hz, 70},
        {60, 6, 0, kTicks70Hz, 7},
        {60, 6, 1, kTicks70Hz, 6},
        {3, 7, 0, Rate{1}, 2},
        {70, 70 * 3600, 0, Rate{1193182, 65536}, 65543},  // the timer's hour
    };
    for (const Case& c : cases) {
        const TimeBase base(c.fps);
        const std::int64_t time = c.frames * base.unitsPerFrame() - c.early;
        EXPECT_EQ(base.eventsBy(time, c.rate), c.events)
            << c.fps << " fps, frame " << c.frames << " less " << c.early << ", rate "
            << c.rate.events << " / " << c.rate.seconds;
    }
}

TEST(TimeBase, EachEventHappensAtItsTime) {
    for (const int fps : {70, 60, 1, 997}) {
        const TimeBase base(fps);
        for (const Rate rate : {kTicks70Hz, Rate{48000}, Rate{1193182, 65536}, Rate{33333, 1000}}) {
            for (std::int64_t n = 1; n <= 3000; ++n) {
                const std::int64_t time = base.timeOf(n, rate);
                ASSERT_EQ(base.eventsBy(time, rate), n) << fps << " fps, event " << n;
                ASSERT_EQ(base.eventsBy(time - 1, rate), n - 1) << fps << " fps, event " << n;
            }
        }
    }
}

TEST(TimeBase, NanosecondsAreWholeUnitsAndFarTimesSaturate) {
    const TimeBase base(70);
    EXPECT_EQ(base.fromNanoseconds(1), 7);
    EXPECT_EQ(base.toNanoseconds(base.unitsPerFrame()), 14'285'714);
    EXPECT_EQ(base.fromNanoseconds(std::numeric_limits<std::int64_t>::max()),
              std::numeric_limits<std::int64_t>::max());
    const TimeBase unpaced(0);
    EXPECT_EQ(unpaced.unitsPerSecond(), 1'000'000'000);
    EXPECT_EQ(unpaced.fromNanoseconds(5), 5);
}

}  // namespace
}  // namespace pc
