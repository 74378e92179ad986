// The capture's timeline as a program makes it: a frame for every 1/70 s of platform time from
// power-on, the screen as it stands when that time has passed.
#include "platform/machine/frame_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/machine/clock.h"
#include "platform/machine/machine.h"
#include "tests/support/test_dos_calls.h"
#include "tests/support/test_machine.h"

namespace pc {
namespace {

class RecordingSink final : public FrameSink {
  public:
    void writeFrame(const Picture& screen) override { frames.push_back(screen); }
    std::vector<Picture> frames;
};

// Mode 13h with every pixel of colour index `index` (palette entry 0 black, others not).
void fill(std::uint8_t index) {
    std::uint8_t* screen = flatPointer(0xA0000, 64000);
    std::fill(screen, screen + 64000, index);
}

class FrameTimeline : public ::testing::Test {
  protected:
    explicit FrameTimeline(const Settings& settings = test_support::virtualSettings())
        : machine_(settings,
                   std::make_unique<test_support::RecordingHost>(
                       std::make_shared<test_support::RecordingHost::Record>(), false),
                   {.frames = &sink_, .keys = {}}) {}

    void setMode13() {
        Registers mode13;
        mode13.eax = 0x0013;
        interrupt10(mode13);
    }
    std::uint32_t firstPixel(std::size_t frame) const {
        return sink_.frames.at(frame).pixels.at(0);
    }

    RecordingSink sink_;
    Machine machine_;
};

TEST_F(FrameTimeline, TextModeIsBlackAndAWaitRepeatsTheScreenForEveryFrameItTakes) {
    outPort(0x21, 0xFE);
    halt();  // to the first timer tick, 54.9 ms: three whole frames
    ASSERT_EQ(sink_.frames.size(), 3u);
    for (const Picture& frame : sink_.frames) {
        EXPECT_EQ(frame.width, FrameRecorder::kTextWidth);
        EXPECT_EQ(frame.height, FrameRecorder::kTextHeight);
        EXPECT_TRUE(std::all_of(frame.pixels.begin(), frame.pixels.end(),
                                [](std::uint32_t p) { return p == 0; }));
    }
    setMode13();
    fill(15);
    halt();  // to tick 2, 109.9 ms: frames 3 to 6 show the mode's screen
    ASSERT_EQ(sink_.frames.size(), 7u);
    EXPECT_EQ(sink_.frames[3].width, 320);
    EXPECT_NE(firstPixel(6), 0u);
}

// A picture presented between the poll and the program's next look at the clock belongs to
// the frame the poll began; one presented before the poll, to the frame before.
TEST_F(FrameTimeline, APicturePresentedRightAfterThePollBelongsToTheFrameThePollEnded) {
    setMode13();
    fill(0);
    inPort(0x60);  // ends frame 0
    EXPECT_TRUE(sink_.frames.empty()) << "the frame's end passes at the next look";
    fill(15);
    readTimeStampCounter();
    ASSERT_EQ(sink_.frames.size(), 1u);
    EXPECT_NE(firstPixel(0), 0u);
    fill(0);
    inPort(0x60);  // ends frame 1, presented before the poll
    inPort(0x60);  // a poll passes the end still pending before it ends the next
    ASSERT_EQ(sink_.frames.size(), 2u);
    EXPECT_EQ(firstPixel(1), 0u);
}

// The scene programs present their first picture after the clock's calibration, before their
// first poll, and the next one right after it: the poll ends the frame the halt ended in, so the
// first picture stands there and the next has a frame of its own.
TEST_F(FrameTimeline, APicturePresentedBeforeThePollAfterAWaitStandsForTheRestOfItsFrame) {
    outPort(0x21, 0xFE);
    halt();  // to tick 1, in frame 3
    setMode13();
    fill(1);
    readTimeStampCounter();
    ASSERT_EQ(sink_.frames.size(), 3u);
    inPort(0x60);
    ASSERT_EQ(sink_.frames.size(), 4u);
    EXPECT_EQ(sink_.frames[3].pixels, machine_.screen().pixels);
    fill(2);
    const Picture second = machine_.screen();
    readTimeStampCounter();
    ASSERT_EQ(sink_.frames.size(), 5u);
    EXPECT_EQ(sink_.frames[4].pixels, second.pixels);
    EXPECT_NE(sink_.frames[4].pixels, sink_.frames[3].pixels);
}

// The intro's first phase polls, reads the key that was waiting, then presents: the read takes
// no time, so the picture still belongs to the frame the poll began.
class KeyWaiting : public FrameTimeline {
  protected:
    KeyWaiting() : FrameTimeline(withKeyAtOnce()) {}
    static Settings withKeyAtOnce() {
        Settings settings = test_support::virtualSettings();
        settings.keys = {{'k', 0.0}};
        return settings;
    }
};

TEST_F(KeyWaiting, IsReadWithoutLosingTheFramesPicture) {
    setMode13();
    fill(1);
    ASSERT_TRUE(dosKeyWaiting());
    EXPECT_EQ(dosReadKey(), 'k');
    EXPECT_TRUE(sink_.frames.empty());
    fill(2);
    const Picture presented = machine_.screen();
    readTimeStampCounter();
    ASSERT_EQ(sink_.frames.size(), 1u);
    EXPECT_EQ(sink_.frames[0].pixels, presented.pixels);
}

// On the real clock too: the poll's sleep to the slot's end waits for the program's next look.
class RealFrameTimeline : public FrameTimeline {
  protected:
    RealFrameTimeline() : FrameTimeline(realSettings()) {}
    static Settings realSettings() {
        Settings settings = test_support::virtualSettings();
        settings.clock = ClockKind::real;
        return settings;
    }
};

TEST_F(RealFrameTimeline, APicturePresentedRightAfterThePollBelongsToTheFrameThePollBegan) {
    setMode13();
    fill(1);
    inPort(0x60);
    fill(2);
    const Picture presented = machine_.screen();
    const std::size_t before = sink_.frames.size();
    readTimeStampCounter();
    ASSERT_GT(sink_.frames.size(), before);
    EXPECT_EQ(sink_.frames.back().pixels, presented.pixels);
}

TEST_F(FrameTimeline, TheRunEndsWithTheFrameItEndedIn) {
    setMode13();
    fill(15);
    inPort(0x60);
    machine_.clock().advanceTo(machine_.clock().now() +
                               machine_.clock().base().unitsPerFrame() / 2);
    EXPECT_EQ(sink_.frames.size(), 1u);
    machine_.endRun();
    ASSERT_EQ(sink_.frames.size(), 2u);
    EXPECT_EQ(machine_.clock().now(), 2 * machine_.clock().base().unitsPerFrame());
}

}  // namespace
}  // namespace pc
