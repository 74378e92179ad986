// The latency accounting without a device: a simulated device that calls for a period of 512
// frames every 512 / 48000 seconds and holds two periods ahead of the speaker.
#include "platform/sound/private/device_queue.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/sound/private/module_player.h"
#include "platform/sound/private/sound_mixer.h"
#include "tests/support/xm_builder.h"

namespace {

constexpr int kRate = 48000;
constexpr std::int64_t kPeriod = 512;
constexpr int kQueuedPeriods = 2;

std::int64_t nanosecondsOfFrames(std::int64_t frames) {
    return frames * 1'000'000'000 / kRate;
}

TEST(CallbackQueue, SpeakerFollowsTheCallbacksTwoPeriodsBehind) {
    pc::CallbackQueue queue(kRate, kPeriod, kQueuedPeriods);
    EXPECT_EQ(queue.framesHeard(0, 0), 0);
    queue.callbackStarted(1'000'000, 10 * kPeriod);
    struct Case {
        std::int64_t nanoseconds;
        std::int64_t mixed;
        std::int64_t heard;
    };
    for (const Case& c :
         {Case{1'000'000, 11 * kPeriod, 8 * kPeriod},
          Case{1'000'000 + nanosecondsOfFrames(480), 11 * kPeriod, 8 * kPeriod + 480},
          // Never more than was mixed, even if the next callback is late.
          Case{1'000'000 + 1'000'000'000, 11 * kPeriod, 11 * kPeriod}}) {
        EXPECT_EQ(queue.framesHeard(c.mixed, c.nanoseconds), c.heard) << c.nanoseconds;
    }
}

TEST(CallbackQueue, EarlyCallbackDoesNotMoveTheSpeakerBack) {
    pc::CallbackQueue queue(kRate, kPeriod, kQueuedPeriods);
    queue.callbackStarted(0, 4 * kPeriod);
    const std::int64_t late = queue.framesHeard(5 * kPeriod, nanosecondsOfFrames(kPeriod));
    queue.callbackStarted(nanosecondsOfFrames(kPeriod / 2), 5 * kPeriod);
    EXPECT_GE(queue.framesHeard(6 * kPeriod, nanosecondsOfFrames(kPeriod)), late);
}

// The time at which the row heard first differs from `row`, scanning in steps of 0.1 ms while
// the simulated device mixes a period per callback.
struct RowChange {
    std::int64_t mixerNanoseconds = -1;  // the callback whose mixing reached the new row
    std::int64_t heardNanoseconds = -1;  // the first query reporting it
};

RowChange simulateUntilRowChange(int row) {
    auto player = pc::ModulePlayer::fromBytes(soundtest::writeXm(soundtest::exampleSong()));
    pc::SoundMixer mixer(kRate);
    mixer.attach(player.get());
    pc::CallbackQueue queue(kRate, kPeriod, kQueuedPeriods);
    std::vector<std::int16_t> buffer(2 * kPeriod);
    RowChange change;
    std::int64_t nextCallback = 0;
    for (std::int64_t now = 0; now < 1'000'000'000; now += 100'000) {
        while (nextCallback <= now) {
            queue.callbackStarted(nextCallback, mixer.framesMixed());
            mixer.render(buffer.data(), kPeriod);
            if (change.mixerNanoseconds < 0 &&
                mixer.positionHeard(mixer.framesMixed()).row != row) {
                change.mixerNanoseconds = nextCallback;
            }
            nextCallback = nanosecondsOfFrames(mixer.framesMixed());
        }
        if (mixer.positionHeard(queue.framesHeard(mixer.framesMixed(), now)).row != row) {
            change.heardNanoseconds = now;
            return change;
        }
    }
    return change;
}

TEST(CallbackQueue, RowHeardChangesOneQueueLaterThanTheMixersRow) {
    // Row 1 starts at frame 5760: mixed by the callback for frames 5632 to 6143, heard when
    // the speaker reaches frame 5760, two periods after that callback's start plus 128 frames.
    const RowChange change = simulateUntilRowChange(0);
    ASSERT_GE(change.mixerNanoseconds, 0);
    ASSERT_GE(change.heardNanoseconds, 0);
    EXPECT_EQ(change.mixerNanoseconds, nanosecondsOfFrames(11 * kPeriod));
    const std::int64_t expected = nanosecondsOfFrames(5760 + kQueuedPeriods * kPeriod);
    // Within a mixing piece (64 frames, 1.3 ms) and a scan step.
    EXPECT_NEAR(static_cast<double>(change.heardNanoseconds), static_cast<double>(expected), 1.5e6);
    EXPECT_NEAR(static_cast<double>(change.heardNanoseconds - change.mixerNanoseconds),
                static_cast<double>(nanosecondsOfFrames(kQueuedPeriods * kPeriod + 128)), 1.5e6);
}

}  // namespace
