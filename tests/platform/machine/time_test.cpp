// The platform clock as the programs see it: frames, HLT against the interval timer, the
// time-stamp counter, and the sound kit's time listeners, on the virtual clock where every
// value is exact.
#include <gtest/gtest.h>

#include <vector>

#include "platform/machine/clock.h"
#include "platform/machine/fault.h"
#include "tests/support/test_dos_calls.h"
#include "tests/support/test_machine.h"

namespace pc {
namespace {

// Timer tick `n` after power-on, in nanoseconds (rounded down).
std::int64_t timerTick(std::int64_t n) {
    const TimeBase base(70);
    return base.toNanoseconds(base.timeOf(n, Clock::kTimerRate));
}

// One frame of a scene program: its keyboard poll.
void frame() {
    inPort(0x60);
}

TEST(VirtualClock, FramesAdvanceByExactlyOneFrameComputedNotAccumulated) {
    Settings settings = test_support::virtualSettings();
    settings.framesPerSecond = 3;
    test_support::TestMachine pc(settings);
    EXPECT_EQ(now(), 0);
    for (int i = 0; i < 7; ++i) {
        frame();
    }
    EXPECT_EQ(Machine::current().clock().now(), 7 * pc.clock().base().unitsPerFrame());
    EXPECT_EQ(now(), 2'333'333'333) << "7 x 1e9 / 3, not 7 x 333333333";
    EXPECT_EQ(pc.framesPresented(), 7u);
}

TEST(VirtualClock, HaltWithOnlyTheTimerWaitsExactlyOneTick) {
    test_support::TestMachine pc;
    // The calibration of the scene programs: only the timer, two halts, a counter read after each.
    const std::uint8_t master = inPort(0x21), slave = inPort(0xA1);
    outPort(0x21, 0xFE);
    outPort(0xA1, 0xFF);
    halt();
    const std::uint64_t t0 = readTimeStampCounter();
    EXPECT_EQ(now(), timerTick(1));
    halt();
    const std::uint64_t t1 = readTimeStampCounter();
    EXPECT_EQ(now(), timerTick(2));
    outPort(0x21, master);
    outPort(0xA1, slave);
    EXPECT_EQ(inPort(0x21), master);
    EXPECT_EQ(inPort(0xA1), slave);

    // One tick is 65536 / 1193182 s: 164776.3 microseconds' worth of cycles at 3 GHz.
    EXPECT_NEAR(static_cast<double>(t1 - t0), 3e9 * 65536 / 1193182, 3.0);
    EXPECT_EQ(timerTick(1), 54'925'401) << "floor(65536e9 / 1193182)";
}

TEST(VirtualClock, HaltAfterFramesWaitsForTheNextTickFromMachineStart) {
    test_support::TestMachine pc;
    outPort(0x21, 0xFE);
    for (int i = 0; i < 4; ++i) {
        frame();  // 57.1 ms: past tick 1
    }
    halt();
    EXPECT_EQ(now(), timerTick(2));
    // Tick 2 falls in frame 7: the poll ends it at once, and the next frame is frame 8.
    frame();
    EXPECT_EQ(now(), 9 * kSecond / 70);
}

TEST(VirtualClock, HaltWithTheKeyboardUnmaskedAlsoEndsAtAKey) {
    Settings settings = test_support::virtualSettings();
    settings.keys = {{'k', 0.02}};
    test_support::TestMachine pc(settings);
    outPort(0x21, 0xFC);  // timer and keyboard
    halt();
    EXPECT_EQ(now(), 20'000'000) << "the key came before the first tick";
    halt();
    EXPECT_EQ(now(), timerTick(1));
    outPort(0x21, 0xFD);  // keyboard only, and no key left to come: nothing can wake it
    halt();
    EXPECT_TRUE(pc.quitRequested());
}

TEST(VirtualClock, HaltWithEverythingMaskedStopsTheProgram) {
    test_support::TestMachine pc;
    outPort(0x21, 0xFF);
    EXPECT_EXIT(halt(), ::testing::ExitedWithCode(kMachineFaultStatus), "HLT .* never wake");
}

class CounterRate : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(CounterRate, OneSecondOfFramesIsTheRateInCycles) {
    Settings settings = test_support::virtualSettings();
    settings.counterHz = GetParam();
    test_support::TestMachine pc(settings);
    const std::uint64_t start = readTimeStampCounter();
    for (int i = 0; i < 70; ++i) {
        frame();
    }
    EXPECT_EQ(readTimeStampCounter() - start, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Rates, CounterRate,
                         ::testing::Values(200'000'000ull, 3'000'000'000ull, 5'123'456'789ull));

class RecordingListener final : public TimeListener {
  public:
    explicit RecordingListener(const TimeBase& base) : base_(base) {}
    void timeAdvanced(std::int64_t now) override { times.push_back(base_.toNanoseconds(now)); }
    std::vector<std::int64_t> times;

  private:
    const TimeBase& base_;
};

TEST(VirtualClock, ListenersHearEveryMoveOfTime) {
    test_support::TestMachine pc;
    RecordingListener listener(pc.clock().base());
    pc.clock().addListener(&listener);
    frame();
    outPort(0x21, 0xFE);
    halt();
    frame();
    readTimeStampCounter();
    pc.clock().removeListener(&listener);
    frame();
    // The poll after the halt ends frame 3, in which tick 1 fell, and frame 4 ends at the look.
    EXPECT_EQ(listener.times, (std::vector<std::int64_t>{kSecond / 70, timerTick(1),
                                                         4 * kSecond / 70, 5 * kSecond / 70}));
}

TEST(RealClock, CounterAndTimeOnlyMoveForward) {
    Clock clock(ClockKind::real, 0, 3'000'000'000ull);
    const std::uint64_t first = clock.timeStampCounter();
    clock.endFrame();  // unpaced: returns at once
    clock.advanceTo(clock.nextTimerTick());
    EXPECT_GE(clock.base().toNanoseconds(clock.now()), timerTick(1) - 1);
    EXPECT_GT(clock.timeStampCounter(), first);
}

// The sound kit's ticks start where the clock says: on the paced real clock half a frame from
// the frame ends, so that at 70 Hz every tick stays that far from the wake-ups it is counted at;
// on the virtual clock, and unpaced, where they were installed.
TEST(RealClock, SchedulesStartHalfAFrameFromTheFrameEnds) {
    const Clock paced(ClockKind::real, 70, 1);
    const std::int64_t frame = paced.base().unitsPerFrame();
    struct Case {
        std::int64_t time;
        std::int64_t start;
    };
    const Case cases[] = {
        {0, frame / 2},
        {1, frame / 2},
        {frame / 2, frame / 2},
        {frame - 1, frame / 2},
        {frame, frame + frame / 2},
        {1000 * frame + 7, 1000 * frame + frame / 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(paced.scheduleStart(c.time), c.start) << c.time;
    }
    const std::int64_t start = paced.scheduleStart(5 * frame + 3);
    for (std::int64_t n = 1; n <= 100'000; ++n) {
        ASSERT_EQ((start + paced.base().timeOf(n, Rate{70000, 1000})) % frame, frame / 2) << n;
    }
    for (const Clock& unmoved : {Clock(ClockKind::real, 0, 1), Clock(ClockKind::virtual_, 70, 1)}) {
        EXPECT_EQ(unmoved.scheduleStart(frame + 7), frame + 7);
    }
}

}  // namespace
}  // namespace pc
