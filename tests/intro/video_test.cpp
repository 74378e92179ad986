// The mode search and the presenters on the virtual PC's card: what the monitor shows, decoded
// from video memory, for every menu choice.
#include "intro/video.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "intro/frame_buffer.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "platform/machine/settings.h"
#include "platform/video/vga_dac.h"
#include "platform/video/video_card.h"
#include "tests/intro/choice_screens.h"
#include "tests/support/test_machine.h"

namespace intro {
namespace {

// The machine is built from the settings for the given card, with `keys` as its scripted keyboard
// input. The caller has to hold the pointer for the whole test, even where it is not used again,
// as in ModeSearchTest.
std::unique_ptr<test_support::TestMachine> makeMachine(pc::CardProfile card,
                                                       std::vector<pc::ScriptedKey> keys = {}) {
    pc::Settings settings = test_support::virtualSettings(card);
    settings.keys = std::move(keys);
    return std::make_unique<test_support::TestMachine>(settings);
}

// ---- Menu --------------------------------------------------------------------------------

TEST(VideoMenuTest, ComesUpInTextModeWhateverModeWasSet) {
    const auto machine = makeMachine(pc::CardProfile::vbe, {{'3'}});
    // A graphics mode is set first and its width checked, so that the width of 0 at the end can
    // only come from chooseVideoMode having gone back to text mode.
    ASSERT_TRUE(setupVideoMode(5));
    ASSERT_NE(machine->screen().width, 0);
    // The menu's output is captured and thrown away to keep it out of the test log.
    testing::internal::CaptureStdout();
    EXPECT_EQ(chooseVideoMode(), 3);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(machine->screen().width, 0) << "still in mode 13h";
    releaseVideoMemory();
    freeFrameBuffer();
}

// ---- Mode search -------------------------------------------------------------------------

struct SearchCase {
    pc::CardProfile card;
    int width;
    int height;
    int depth;
    // The expected mode number, or -1 where the search should find nothing, as for 800x600x32 on
    // the `vbe` card.
    int mode;
};
void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << "card " << static_cast<int>(c.card) << ", " << c.width << "x" << c.height << "x"
        << c.depth;
}

class ModeSearchTest : public testing::TestWithParam<SearchCase> {};

TEST_P(ModeSearchTest, FindsTheFirstModeOfThatResolutionAndDepth) {
    const SearchCase& c = GetParam();
    const auto machine = makeMachine(c.card);
    // The result is left unchecked, since 0 is not a menu choice and returns false, as
    // ChoicesOutsideTheMenuSetNothing expects.
    setupVideoMode(0);  // reads the controller information, sets nothing
    EXPECT_EQ(findVbeMode(c.width, c.height, c.depth), c.mode)
        << c.width << "x" << c.height << "x" << c.depth;
    releaseVideoMemory();
}

using enum pc::CardProfile;
INSTANTIATE_TEST_SUITE_P(
    Cards, ModeSearchTest,
    testing::Values(
        // Depth 16 is the sum of the mask sizes: the 5:5:5 mode listed first is passed over.
        SearchCase{vbe, 320, 200, 16, 0x10E}, SearchCase{vbe, 320, 200, 15, 0x10D},
        // Other depths are BitsPerPixel: 24 and 32 bits have the same masks.
        SearchCase{vbe, 320, 200, 32, 0x121}, SearchCase{vbe, 320, 200, 24, 0x10F},
        SearchCase{vbe, 640, 400, 32, 0x125}, SearchCase{vbe, 640, 400, 16, 0x123},
        SearchCase{vbe, 640, 480, 8, 0x101}, SearchCase{vbe, 800, 600, 32, -1},
        SearchCase{vbe555, 320, 200, 16, -1}, SearchCase{vbe555, 320, 200, 15, 0x10D},
        SearchCase{vbe555, 320, 200, 32, -1}, SearchCase{vbeNo32, 640, 400, 32, -1},
        SearchCase{vbeNo32, 640, 400, 24, 0x124}, SearchCase{vbe16, 320, 200, 16, 0x10E},
        SearchCase{vbeNoLfb, 320, 200, 32, 0x121}, SearchCase{vbeEmpty, 320, 200, 32, -1},
        SearchCase{vbeEmpty, 320, 200, 8, -1}, SearchCase{vga, 320, 200, 32, -1},
        SearchCase{vga, 320, 200, 8, -1}));

TEST(VideoModeTest, ChoicesOutsideTheMenuSetNothing) {
    const auto machine = makeMachine(vbe);
    // 0 and 6 lie just beyond the menu's numbers, and 27 is the key code of Esc. All run on one
    // machine, so a choice that set a mode would also show in the checks after it.
    for (const int choice : {0, 6, -1, 27}) {
        EXPECT_FALSE(setupVideoMode(choice)) << choice;
        EXPECT_TRUE(frameBuffer().empty());
        EXPECT_EQ(machine->screen().width, 0) << "still text mode";
    }
    releaseVideoMemory();
}

// ---- Presenters --------------------------------------------------------------------------

class PresenterTest : public testing::TestWithParam<test::ChoiceScreen> {
  protected:
    void SetUp() override {
        machine_ = makeMachine(vbe);
        // If this fails, GoogleTest skips the test body but still calls TearDown.
        ASSERT_TRUE(setupVideoMode(GetParam().choice));
    }
    void TearDown() override {
        // TearDown runs before the fixture's members are destroyed, so the machine still exists
        // while text mode comes back and the buffers are released.
        restoreTextMode();
        releaseVideoMemory();
        freeFrameBuffer();
    }

    std::unique_ptr<test_support::TestMachine> machine_;
};

TEST_P(PresenterTest, ShowsTheFrameBufferInTheModesFormat) {
    const std::span<Pixel> frame = frameBuffer();
    for (std::size_t i = 0; i < frame.size(); ++i) {
        // The multiplier scatters the colours, so that neighbouring pixels differ widely and a
        // shifted or repeated row shows up. Pixel 2, for example, becomes 0xFF3C6EF3, of which
        // only 0x3C6EF3 is colour.
        frame[i] = static_cast<Pixel>(i * 2654435761u >> 8) | 0xFF000000;  // byte 3 is no colour
    }
    // Black and white are put in by hand to cover both ends of the range, here with byte 3 clear,
    // unlike the rest of the pattern.
    frame[0] = 0;
    frame[1] = 0xFFFFFF;
    presentFrame();
    EXPECT_EQ(test::firstMismatch(machine_->screen(), frame, GetParam()), "") << "pattern";

    // This second frame goes over the first in the same mode, so any pixel the presenter failed to
    // rewrite would still show the pattern.
    std::ranges::fill(frame, Pixel{0xFFFFFFFF});  // the white flash
    presentFrame();
    EXPECT_EQ(test::firstMismatch(machine_->screen(), frame, GetParam()), "") << "white";
}

INSTANTIATE_TEST_SUITE_P(Choices, PresenterTest, testing::ValuesIn(test::kChoiceScreens),
                         test::choiceName);

// Registers 0 to 63 are greys, even though only 0 to 47 are ever shown; the rest keep the colours
// of mode 13h.
TEST(GreyPresenterTest, DacHoldsSixtyFourGreys) {
    const auto machine = makeMachine(vga);
    ASSERT_TRUE(setupVideoMode(5));
    const pc::VgaDac modeColors;
    for (int i = 0; i < 256; ++i) {
        const pc::VgaDac::Color& color = machine->card().dac().color(i);
        const pc::VgaDac::Color& expected =
            i < 64 ? pc::VgaDac::Color{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i),
                                       static_cast<std::uint8_t>(i)}
                   : modeColors.color(i);
        EXPECT_EQ(color.red, expected.red) << "register " << i;
        EXPECT_EQ(color.green, expected.green) << "register " << i;
        EXPECT_EQ(color.blue, expected.blue) << "register " << i;
    }
    restoreTextMode();
    releaseVideoMemory();
    freeFrameBuffer();
}

TEST(GreyPresenterTest, WhiteIsIndex47) {
    const auto machine = makeMachine(vga);
    ASSERT_TRUE(setupVideoMode(5));
    std::ranges::fill(frameBuffer(), Pixel{0xFFFFFFFF});
    presentFrame();
    // White comes out as 0xBE rather than 0xFF because the greys shown stop at index 47 of 63. One
    // pixel is enough, as the whole buffer has the same colour.
    EXPECT_EQ(machine->screen().at(100, 100), 0xBEBEBEu) << "DAC 47 = 47 << 2 | 47 >> 4 = 190";
    restoreTextMode();
    EXPECT_EQ(machine->screen().width, 0);
    releaseVideoMemory();
    freeFrameBuffer();
}

}  // namespace
}  // namespace intro
