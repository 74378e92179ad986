/*
 * Checks that the two directions of TickSchedule agree: ticksBy counts the whole ticks due by a
 * time, and tickTime gives the time of tick n.
 */
#include "platform/sound/private/tick_schedule.h"

#include <gtest/gtest.h>

namespace {

constexpr std::int64_t kSecond = 1'000'000'000;

TEST(TickSchedule, CountsTheTicksVirtualTimeAllows) {
    struct Case {
        std::uint32_t rateMillihertz;
        std::int64_t start;
        std::int64_t now;
        std::uint64_t ticks;
    };
    // A time before the start must give 0, not a wrapped unsigned count.
    const Case cases[] = {
        {70000, 0, 10 * kSecond, 700},
        {70000, 5 * kSecond, 15 * kSecond, 700},
        {70000, 0, kSecond / 70 + 1, 1},  // 1/70 s is 14285714.3 ns
        {70000, 0, kSecond / 70, 0},
        {70000, kSecond, 0, 0},
        {18206, 0, kSecond, 18},
        {1000, 0, 3 * kSecond + kSecond / 2, 3},
        {70000, 0, 36'000 * kSecond, 2'520'000},  // ten hours, no overflow
    };
    for (const Case& c : cases) {
        EXPECT_EQ((pc::TickSchedule{pc::TimeBase{0}, c.rateMillihertz, c.start}.ticksBy(c.now)),
                  c.ticks)
            << c.rateMillihertz << " mHz from " << c.start << " to " << c.now;
    }
}

TEST(TickSchedule, EachTickFallsDueAtItsTime) {
    for (const std::uint32_t rate : {70000u, 33333u, 1u, 4'000'000'000u}) {
        const pc::TickSchedule schedule{pc::TimeBase{0}, rate, 123'456'789};
        for (std::uint64_t n = 1; n <= 2000; ++n) {
            // tickTime has to round up to a whole nanosecond: at 33333 mHz tick 1 is due
            // 30000300.003 ns after the start, so it counts from 30000301 and not one nanosecond
            // earlier.
            const std::int64_t time = schedule.tickTime(n);
            ASSERT_EQ(schedule.ticksBy(time), n) << rate << " mHz, tick " << n;
            ASSERT_EQ(schedule.ticksBy(time - 1), n - 1) << rate << " mHz, tick " << n;
        }
    }
}

}  // namespace
