// The clock's calibration against the timer tick on slow and fast counters, and the seconds it
// reads on the virtual clock.
#include "display/cpu_clock.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/machine/clock.h"
#include "tests/display/display_fixture.h"

namespace display {
namespace {

// The first timer tick after power-on, in nanoseconds (rounded up).
const std::int64_t kFirstTickNanoseconds = pc::TimeBase{0}.timeOf(1, pc::Clock::kTimerRate);

std::int64_t nanoseconds(pc::Machine& machine) {
    return machine.clock().base().toNanoseconds(machine.clock().now());
}

// The calibration takes the timer to tick 65536 times an hour; it ticks 1193182 / 65536 times a
// second. One second of the counter therefore reads as this many seconds.
const double kSecondReads = (1193182.0 / 65536.0) / (65536.0 / 3600.0);

struct RateCase {
    const char* name;
    std::uint64_t counterHz;
    int counterShift;
};

const RateCase kRates[] = {
    {"200MHz", 200'000'000, 0},
    {"2GHz", 2'000'000'000, 0},
    {"3GHz", 3'000'000'000, 1},
    {"300GHz", 300'000'000'000, 8},
};

class Calibration : public ::testing::TestWithParam<RateCase> {};

TEST_P(Calibration, GivesTheRateOfSixtyFiveThousandTicksAnHour) {
    const RateCase& rate = GetParam();
    test_support::TestMachine pc(test::virtualSettings(pc::CardProfile::vbe, rate.counterHz));
    CpuClock clock;
    const std::int32_t cyclesPerSecond = clock.startClock();
    EXPECT_GT(cyclesPerSecond, 0);
    EXPECT_EQ(cyclesPerSecond, clock.cyclesPerSecond());
    EXPECT_EQ(clock.counterShift(), rate.counterShift);
    const double counted = std::ldexp(static_cast<double>(cyclesPerSecond), rate.counterShift);
    EXPECT_NEAR(counted / static_cast<double>(rate.counterHz), 1.0 / kSecondReads, 1e-7);
}

TEST_P(Calibration, ReadsOneSecondOfFramesAsOnePoint000114) {
    test_support::TestMachine pc(test::virtualSettings(pc::CardProfile::vbe, GetParam().counterHz));
    CpuClock clock;
    clock.startClock();
    EXPECT_EQ(clock.elapsedSeconds(), 0.0) << "no time passes between the reads";
    // The first poll ends the frame the calibration ended in; 70 whole frames follow.
    pc.frameBoundary();
    const double start = clock.elapsedSeconds();
    for (int frame = 0; frame < 70; ++frame) {
        pc.frameBoundary();
    }
    EXPECT_NEAR(clock.elapsedSeconds() - start, 1.000114, 1e-6);
    EXPECT_NEAR(clock.elapsedSeconds() - start, kSecondReads, 1e-7);
}

TEST_P(Calibration, StaysRightFarBeyondThirtyTwoBitsOfCycles) {
    test_support::TestMachine pc(test::virtualSettings(pc::CardProfile::vbe, GetParam().counterHz));
    CpuClock clock;
    clock.startClock();
    constexpr double kHours = 3.0;
    pc.clock().advanceTo(pc.clock().now() + pc.clock().base().fromNanoseconds(
                                                static_cast<std::int64_t>(kHours * 3600e9)));
    EXPECT_NEAR(clock.elapsedSeconds() / (kHours * 3600.0), kSecondReads, 1e-7);
}

INSTANTIATE_TEST_SUITE_P(Counters, Calibration, ::testing::ValuesIn(kRates),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StartClock, CalibratesOnceAndRestartsTheTimeEveryCall) {
    test_support::TestMachine pc(test::virtualSettings());
    CpuClock clock;
    const std::int64_t before = nanoseconds(pc);
    const std::int32_t rate = clock.startClock();
    const std::int64_t calibrated = nanoseconds(pc);
    EXPECT_GE(calibrated - before, kFirstTickNanoseconds) << "the halts wait ticks";
    pc.frameBoundary();
    const double start = clock.elapsedSeconds();
    for (int frame = 0; frame < 35; ++frame) {
        pc.frameBoundary();
    }
    EXPECT_NEAR(clock.elapsedSeconds() - start, 0.5 * kSecondReads, 1e-7);

    const std::int64_t again = nanoseconds(pc);
    EXPECT_EQ(clock.startClock(), rate);
    EXPECT_EQ(nanoseconds(pc), again) << "no second calibration";
    EXPECT_EQ(clock.elapsedSeconds(), 0.0);
}

// Only the timer may end the halts: a key typed halfway through the first tick waits for the
// masks to be restored instead of ending the first halt early.
TEST(StartClock, KeyTypedDuringTheCalibrationDoesNotShortenIt) {
    constexpr std::uint64_t kCounterHz = 200'000'000;
    pc::Settings settings = test::virtualSettings(pc::CardProfile::vbe, kCounterHz);
    settings.keys.push_back({' ', 0.5 * kFirstTickNanoseconds / 1e9});
    test_support::TestMachine machine(settings);
    CpuClock clock;
    clock.startClock();
    EXPECT_NEAR(clock.cyclesPerSecond() / static_cast<double>(kCounterHz), 1.0 / kSecondReads,
                1e-7);
}

TEST(StartClock, LeavesTheInterruptMasksAsItFoundThem) {
    test_support::TestMachine pc(test::virtualSettings());
    pc::outPort(0x21, 0xB8);
    pc::outPort(0xA1, 0x8F);
    CpuClock clock;
    clock.startClock();
    EXPECT_EQ(pc::inPort(0x21), 0xB8);
    EXPECT_EQ(pc::inPort(0xA1), 0x8F);
}

}  // namespace
}  // namespace display
