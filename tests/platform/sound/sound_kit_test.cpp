// The kit through its public calls, on a virtual PC.
#include "platform/sound/sound_kit.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/machine/clock.h"
#include "tests/support/sound_fixtures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xm_builder.h"

namespace {

// The tick callbacks take no arguments, so their counts live at file scope and outlast each test;
// the fixture's SetUp must zero them.
std::atomic<std::uint32_t> firstTicks{0};
std::atomic<std::uint32_t> secondTicks{0};
std::atomic<std::uint32_t> thirdTicks{0};
void countFirst() {
    ++firstTicks;
}
void countSecond() {
    ++secondTicks;
}
void countThird() {
    ++thirdTicks;
}

// Each test starts with a kit that is running with its output open on a virtual machine, in a
// current folder that holds song.xm, so modules load by bare file name.
class SoundKitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        firstTicks = secondTicks = thirdTicks = 0;
        folder_.write("song.xm", soundtest::writeXm(soundtest::exampleSong()));
        machine_ = soundtest::virtualMachine();
        ASSERT_TRUE(pc::soundStartup());
        ASSERT_TRUE(pc::soundInitOutput());
    }
    // The kit closes while the machine still exists; only then is the machine destroyed, ahead of
    // the folder members.
    void TearDown() override {
        pc::soundClose();
        machine_.reset();
    }

    test_support::TempFolder folder_;
    // Declared after folder_ because it is built from that folder's path; being destroyed first,
    // it is gone before the folder is removed.
    test_support::CurrentFolder here_{folder_.path()};
    std::unique_ptr<test_support::TestMachine> machine_;
};

TEST_F(SoundKitTest, TicksFollowVirtualTimeExactly) {
    // Registering at 0.5 s shows that ticks count from the registration and not from the machine's
    // start: 70000 mHz is 70 a second, so 5.5 s gives 5 × 70 = 350.
    soundtest::runFramesUntil(*machine_, 0.5);
    ASSERT_TRUE(pc::soundSetTickCallbacks(70000, false, countFirst, countSecond, countThird));
    soundtest::runFramesUntil(*machine_, 5.5);
    EXPECT_EQ(firstTicks, 350u);
    soundtest::runFramesUntil(*machine_, 10.5);
    EXPECT_EQ(firstTicks, 700u);
    EXPECT_EQ(secondTicks, 700u);
    EXPECT_EQ(thirdTicks, 700u);
    ASSERT_TRUE(pc::soundRemoveTickCallbacks());
    soundtest::runFramesUntil(*machine_, 11.5);
    EXPECT_EQ(firstTicks, 700u);
}

TEST_F(SoundKitTest, TicksComeDuringLongWaitsToo) {
    ASSERT_TRUE(pc::soundSetTickCallbacks(18206, false, countFirst, nullptr, nullptr));
    // A single jump of the clock with no frames in between must still deliver each due tick:
    // 18.206 Hz over 10 s is 182.06, of which 182 are whole.
    machine_->clock().advanceTo(machine_->clock().base().fromNanoseconds(10'000'000'000));
    EXPECT_EQ(firstTicks, 182u);
}

TEST_F(SoundKitTest, TicksNeedARateAndNoDisplaySync) {
    EXPECT_FALSE(pc::soundSetTickCallbacks(0, false, countFirst, nullptr, nullptr));
    EXPECT_FALSE(pc::soundSetTickCallbacks(70000, true, countFirst, nullptr, nullptr));
    // A refused registration must leave nothing behind, so a second of frames still counts no
    // tick.
    soundtest::runFramesUntil(*machine_, 1.0);
    EXPECT_EQ(firstTicks, 0u);
}

TEST_F(SoundKitTest, CallsWithHandlesNotObtainedFailHarmlessly) {
    pc::SoundModule* module = pc::soundLoadModule("song.xm");
    ASSERT_NE(module, nullptr);
    const pc::PlayHandle play = pc::soundPlayModule(module, true);
    ASSERT_NE(play, 0u);
    // Not null and a readable address, but never returned by soundLoadModule, so the kit has to
    // reject it by comparison with the modules it knows.
    auto* bogus = reinterpret_cast<pc::SoundModule*>(&firstTicks);
    pc::PlayStatus status;
    EXPECT_EQ(pc::soundPlayModule(nullptr, true), 0u);
    EXPECT_EQ(pc::soundPlayModule(bogus, true), 0u);
    EXPECT_EQ(pc::soundLoadModule(nullptr), nullptr);
    EXPECT_EQ(pc::soundLoadModule("missing.xm"), nullptr);
    // 0 is what a failed soundPlayModule returns, play + 1 is a near miss, and the last is the
    // largest handle value.
    for (const pc::PlayHandle other : {0u, play + 1, 0xFFFFFFFFu}) {
        EXPECT_FALSE(pc::soundSetPosition(other, 1)) << other;
        EXPECT_FALSE(pc::soundGetPlayStatus(other, status)) << other;
        EXPECT_FALSE(pc::soundStopModule(other)) << other;
    }
    EXPECT_FALSE(pc::soundFreeModule(nullptr));
    EXPECT_FALSE(pc::soundFreeModule(bogus));
    // The real ones still work, once.
    EXPECT_TRUE(pc::soundGetPlayStatus(play, status));
    // Handles are good for one release: the second stop and the second free of the same value
    // report failure.
    EXPECT_TRUE(pc::soundStopModule(play));
    EXPECT_FALSE(pc::soundStopModule(play));
    EXPECT_FALSE(pc::soundGetPlayStatus(play, status));
    EXPECT_TRUE(pc::soundFreeModule(module));
    EXPECT_FALSE(pc::soundFreeModule(module));
}

TEST_F(SoundKitTest, FreeingThePlayingModuleStopsIt) {
    pc::SoundModule* module = pc::soundLoadModule("song.xm");
    const pc::PlayHandle play = pc::soundPlayModule(module, true);
    ASSERT_TRUE(pc::soundFreeModule(module));
    pc::PlayStatus status;
    EXPECT_FALSE(pc::soundGetPlayStatus(play, status));
    // Frames keep running after the free, so that a player still attached to the freed module
    // would be exercised here.
    soundtest::runFramesUntil(*machine_, 1.0);
}

TEST_F(SoundKitTest, StatusIsThePositionHeardOnTheVirtualClock) {
    const auto bytes = soundtest::writeXm(soundtest::exampleSong());
    soundtest::runFramesUntil(*machine_, 0.25);
    const pc::PlayHandle play = pc::soundPlayModule(pc::soundLoadModule("song.xm"), true);
    // Playback begins at about 0.25 s, so the reference needs frames relative to that moment. Both
    // times are turned into 48 kHz frame counts from the same base and then subtracted; converting
    // the elapsed time instead could round differently by a frame.
    const std::int64_t startFrames =
        machine_->clock().base().eventsBy(machine_->clock().now(), pc::Rate{48000});
    test_support::ReferenceMusic reference(bytes);
    pc::PlayStatus status;
    ASSERT_TRUE(pc::soundGetPlayStatus(play, status));
    EXPECT_EQ(status.position, 0);
    EXPECT_EQ(status.row, 0);
    for (int frame = 0; frame < 70 * 12; ++frame) {
        machine_->frameBoundary();
        const std::int64_t frames =
            machine_->clock().base().eventsBy(machine_->clock().now(), pc::Rate{48000}) -
            startFrames;
        ASSERT_TRUE(pc::soundGetPlayStatus(play, status));
        const pc::SongPosition expected = reference.positionAfter(frames);
        ASSERT_EQ(status.position, expected.order) << "frame " << frame;
        ASSERT_EQ(status.pattern, expected.pattern) << "frame " << frame;
        ASSERT_EQ(status.row, expected.row) << "frame " << frame;
    }
}

TEST_F(SoundKitTest, SetPositionIsHeardAtOnce) {
    const pc::PlayHandle play = pc::soundPlayModule(pc::soundLoadModule("song.xm"), true);
    // The clock does not move between this call and the status, so the jump itself must change the
    // position heard. Order 4 plays pattern 3, which tells the two fields apart, and order 5 is
    // refused.
    ASSERT_TRUE(pc::soundSetPosition(play, 4));
    pc::PlayStatus status;
    ASSERT_TRUE(pc::soundGetPlayStatus(play, status));
    EXPECT_EQ(status.position, 4);
    EXPECT_EQ(status.pattern, 3);
    EXPECT_EQ(status.row, 0);
    EXPECT_FALSE(pc::soundSetPosition(play, 5));
}

TEST(SoundKitLifecycle, CallsBeforeStartupAndAfterCloseFail) {
    // A machine alone is not enough: until soundStartup succeeds each call below must fail,
    // including soundClose, and after a close the kit is back in that state.
    auto machine = soundtest::virtualMachine();
    pc::PlayStatus status;
    EXPECT_FALSE(pc::soundSetupScreen());
    EXPECT_FALSE(pc::soundInitOutput());
    EXPECT_EQ(pc::soundLoadModule("mordune.xm"), nullptr);
    EXPECT_FALSE(pc::soundGetPlayStatus(1, status));
    EXPECT_FALSE(pc::soundSetTickCallbacks(70000, false, countFirst, nullptr, nullptr));
    EXPECT_FALSE(pc::soundRemoveTickCallbacks());
    EXPECT_FALSE(pc::soundClose());
    ASSERT_TRUE(pc::soundStartup());
    EXPECT_TRUE(pc::soundClose());
    EXPECT_FALSE(pc::soundInitOutput());
}

TEST(SoundKitLifecycle, PlayNeedsAnOutput) {
    const test_support::TempFolder folder;
    const test_support::CurrentFolder here(folder.path());
    folder.write("song.xm", soundtest::writeXm(soundtest::exampleSong()));
    auto machine = soundtest::virtualMachine();
    ASSERT_TRUE(pc::soundStartup());
    pc::SoundModule* module = pc::soundLoadModule("song.xm");
    ASSERT_NE(module, nullptr);
    // Loading works without soundInitOutput, but playing returns the null handle 0. The close then
    // succeeds with the module still loaded.
    EXPECT_EQ(pc::soundPlayModule(module, true), 0u);
    EXPECT_TRUE(pc::soundClose());
}

}  // namespace
