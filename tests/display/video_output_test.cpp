// The mode each card ends in, what reaches its screen, the pages and the way back to text mode.
#include "display/video_output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "platform/video/picture.h"
#include "platform/video/video_card.h"
#include "tests/display/display_fixture.h"

namespace display {
namespace {

// Follows a display from setDisplayMode to closeDisplay on simulated cards and compares the
// picture on the screen with the frame that was sent. The mode tests go through a table of cards
// and one of sizes; the first table also sends a gradient through present() and has compare()
// measure what the pixel format lost. The remaining tests look at the page flip, the release of
// the DOS memory blocks and the palette in the DAC. The simulated machine has to be created before
// the first display call of a test, since the mode is set on its card.
constexpr int kWidth = 320;
constexpr int kHeight = 200;

// A FrameBuffer with every channel varying: blue across, green down, red along the diagonal.
std::vector<std::uint8_t> gradientFrame() {
    // Bytes per pixel are blue, green, red and an unused 0. Each divisor is the largest
    // coordinate, or sum of coordinates, so every channel runs the full way from 0 to 255: red
    // ends at (319 + 199) x 255 / 518 = 255.
    std::vector<std::uint8_t> frame(kWidth * kHeight * 4);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = &frame[(y * kWidth + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 255 / (kWidth - 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / (kHeight - 1));
            p[2] = static_cast<std::uint8_t>((x + y) * 255 / (kWidth + kHeight - 2));
        }
    }
    return frame;
}

// As the frame loop puts a picture on the screen: into the back page and flipped in a 32-bit
// mode, converted into the visible page otherwise.
void present(DisplayMode& display, const std::vector<std::uint8_t>& frame) {
    if (display.bitsPerPixel == 32) {
        // flipPages swaps the two page addresses, so the copy has to come first; after the flip,
        // backPage is the page that was just on the screen.
        std::memcpy(pc::flatPointer(display.backPage, frame.size()), frame.data(), frame.size());
        flipPages(display);
    } else {
        convertFrame(display, frame.data());
    }
}

// Differences between screen and frame on the 0 to 255 scale, over blue, green and red together.
struct ChannelErrors {
    double mean = 0;
    int largest = 0;
    // The largest error of an 8 x 8 block's mean: what the eye sees of dithered pixels.
    double largestOfBlocks = 0;
};

// Walks the picture in 8 x 8 blocks, one channel at a time. Both sides must be 320 x 200, which
// the blocks divide evenly into 40 x 25, so no partial block is left at an edge.
ChannelErrors compare(const pc::Picture& screen, const std::vector<std::uint8_t>& frame) {
    constexpr int kBlock = 8;
    ChannelErrors errors;
    long total = 0;
    for (int by = 0; by < kHeight; by += kBlock) {
        for (int bx = 0; bx < kWidth; bx += kBlock) {
            for (int c = 0; c < 3; ++c) {
                long blockError = 0;
                for (int y = by; y < by + kBlock; ++y) {
                    for (int x = bx; x < bx + kBlock; ++x) {
                        // The picture holds red in bits 16-23 and blue in bits 0-7, so shifting by
                        // 8 x c matches the frame's byte order of blue, green, red.
                        const int shown = static_cast<int>((screen.at(x, y) >> (8 * c)) & 0xFF);
                        const int error = shown - frame[(y * kWidth + x) * 4 + c];
                        total += std::abs(error);
                        errors.largest = std::max(errors.largest, std::abs(error));
                        // Summed with its sign, unlike the total, so that dither cancels out: 32
                        // pixels at +40 and 32 at -40 have a mean error of 40 but a block error of
                        // 0.
                        blockError += error;
                    }
                }
                errors.largestOfBlocks =
                    std::max(errors.largestOfBlocks,
                             std::abs(static_cast<double>(blockError)) / (kBlock * kBlock));
            }
        }
    }
    errors.mean = static_cast<double>(total) / (kWidth * kHeight * 3);
    return errors;
}

struct CardCase {
    const char* name;
    pc::CardProfile card;
    int bitsPerPixel;
    PixelFormat format;
    // What reaches the screen against the FrameBuffer: the mean and largest channel error of
    // a pixel, and the largest of an 8 x 8 block's mean.
    double meanError;
    // These are upper limits; 0 demands an exact copy.
    int largestError;
    double blockError;
};

// 8 bits: the 3-3-2 palette's steps are 36 and 85, which the diffusion spreads into noise of
// about the right mean, except near black and white: a field at its lowest or highest level
// passes no error on, so blue below 43 stays black.
const CardCase kCards[] = {
    {"vbe", pc::CardProfile::vbe, 32, PixelFormat::bgr32, 0.0, 0, 0.0},
    {"vbe_no32", pc::CardProfile::vbeNo32, 24, PixelFormat::bgr24, 0.0, 0, 0.0},
    {"vbe_16", pc::CardProfile::vbe16, 16, PixelFormat::rgb565, 2.5, 5, 2.5},
    {"vbe_555", pc::CardProfile::vbe555, 15, PixelFormat::rgb555, 2.5, 5, 2.5},
    {"vbe_nolfb", pc::CardProfile::vbeNoLfb, 8, PixelFormat::indexed8, 20.0, 90, 45.0},
    {"vbe_empty", pc::CardProfile::vbeEmpty, 8, PixelFormat::indexed8, 20.0, 90, 45.0},
    {"vga", pc::CardProfile::vga, 8, PixelFormat::indexed8, 20.0, 90, 45.0},
};

class EveryCard : public ::testing::TestWithParam<CardCase> {};

TEST_P(EveryCard, EndsInItsModeAndShowsTheFrameWithinItsQuantisation) {
    const CardCase& expected = GetParam();
    // The variable does not hide the namespace of the same name: a name before :: is never looked
    // up as a variable.
    test_support::TestMachine pc(test::virtualSettings(expected.card));
    DisplayMode display;
    ASSERT_TRUE(setDisplayMode(display, kWidth, kHeight));
    EXPECT_EQ(display.bitsPerPixel, expected.bitsPerPixel);
    EXPECT_EQ(display.pixelFormat, expected.format);
    EXPECT_EQ(display.pixelCount, kWidth * kHeight);

    const pc::VideoCard& card = pc.card();
    // Cards with VBE but no usable linear mode end here too, in the VGA mode with its window at
    // A0000h.
    if (expected.bitsPerPixel == 8) {
        EXPECT_EQ(card.display(), pc::VideoCard::Display::vga);
        EXPECT_EQ(display.visiblePage, 0xA0000u);
    } else {
        EXPECT_EQ(card.display(), pc::VideoCard::Display::vbe);
        EXPECT_TRUE(card.linearSelected());
        EXPECT_EQ(card.mode().bitsPerPixel, expected.bitsPerPixel);
        // Rows must follow each other without padding, as the converters and the copy in present()
        // write them. 15 bits count as 2 bytes, so a row is 640 bytes.
        EXPECT_EQ(card.bytesPerScanLine(),
                  static_cast<std::uint32_t>(kWidth * ((expected.bitsPerPixel + 7) / 8)));
        EXPECT_EQ(display.backPage - display.visiblePage,
                  static_cast<std::uint32_t>(kWidth * kHeight * expected.bitsPerPixel / 8));
    }

    const std::vector<std::uint8_t> frame = gradientFrame();
    present(display, frame);
    const pc::Picture screen = pc.screen();
    // Fatal, because compare() reads 320 x 200 pixels whatever the size of the picture.
    ASSERT_EQ(screen.width, kWidth);
    ASSERT_EQ(screen.height, kHeight);
    const ChannelErrors errors = compare(screen, frame);
    EXPECT_LE(errors.mean, expected.meanError);
    EXPECT_LE(errors.largest, expected.largestError);
    EXPECT_LE(errors.largestOfBlocks, expected.blockError);
}

// The names become part of the test names, so they may hold only letters, digits and underscores
// and must differ from each other.
INSTANTIATE_TEST_SUITE_P(Cards, EveryCard, ::testing::ValuesIn(kCards),
                         [](const auto& info) { return std::string(info.param.name); });

struct SizeCase {
    const char* name;
    pc::CardProfile card;
    int width;
    int height;
    int bitsPerPixel;  // 0: no mode
};

// Only 320 x 200 has the VGA mode to fall back on.
const SizeCase kSizes[] = {
    {"vbe_640x400", pc::CardProfile::vbe, 640, 400, 32},
    {"vbe16_640x480", pc::CardProfile::vbe16, 640, 480, 16},
    {"vbe555_640x480", pc::CardProfile::vbe555, 640, 480, 15},
    {"vbe_800x600", pc::CardProfile::vbe, 800, 600, 0},
    {"nolfb_640x400", pc::CardProfile::vbeNoLfb, 640, 400, 0},
    {"vga_640x400", pc::CardProfile::vga, 640, 400, 0},
};

class OtherSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(OtherSizes, HaveNoVgaFallback) {
    const SizeCase& size = GetParam();
    test_support::TestMachine pc(test::virtualSettings(size.card));
    DisplayMode display;
    // A depth of 0 in the table stands for a refusal, so this one line checks both outcomes.
    EXPECT_EQ(setDisplayMode(display, size.width, size.height), size.bitsPerPixel != 0);
    if (size.bitsPerPixel != 0) {
        EXPECT_EQ(display.bitsPerPixel, size.bitsPerPixel);
        EXPECT_EQ(pc.screen().width, size.width);
    } else {
        // A refused size must leave the card in text mode.
        EXPECT_EQ(pc.card().display(), pc::VideoCard::Display::text);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, OtherSizes, ::testing::ValuesIn(kSizes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PageFlip, AlternatesTheDisplayStartBetweenLine0AndLineHeight) {
    test_support::TestMachine pc(test::virtualSettings());
    DisplayMode display;
    ASSERT_TRUE(setDisplayMode(display, kWidth, kHeight));
    ASSERT_EQ(display.bitsPerPixel, 32);
    EXPECT_EQ(test::displayStartLine(), 0);

    const std::uint32_t first = display.visiblePage;
    const std::uint32_t second = display.backPage;
    const std::uint32_t colors[] = {0xFF0000, 0x0000FF, 0x00FF00};
    for (int flip = 0; flip < 3; ++flip) {
        std::vector<std::uint32_t> page(kWidth * kHeight, colors[flip]);
        std::memcpy(pc::flatPointer(display.backPage, page.size() * 4), page.data(),
                    page.size() * 4);
        flipPages(display);
        const bool onSecond = flip % 2 == 0;
        EXPECT_EQ(test::displayStartLine(), onSecond ? kHeight : 0) << flip;
        EXPECT_EQ(display.visiblePage, onSecond ? second : first);
        EXPECT_EQ(display.backPage, onSecond ? first : second);
        const pc::Picture screen = pc.screen();
        EXPECT_EQ(screen.at(0, 0), colors[flip]) << flip;
        EXPECT_EQ(screen.at(kWidth - 1, kHeight - 1), colors[flip]) << flip;
    }
}

TEST(CloseDisplay, FreesBothBlocksAndReturnsToText) {
    test_support::TestMachine pc(test::virtualSettings());
    DisplayMode display;
    ASSERT_TRUE(setDisplayMode(display, kWidth, kHeight));
    // Taken before closing, so the checks below do not depend on what closeDisplay leaves in the
    // blocks.
    const std::uint16_t controller = display.controllerBlock.selector;
    const std::uint16_t mode = display.modeBlock.selector;
    closeDisplay(display);
    EXPECT_EQ(pc.card().display(), pc::VideoCard::Display::text);
    EXPECT_FALSE(display.controllerBlock.allocated);
    EXPECT_FALSE(display.modeBlock.allocated);
    // The flags above only show what the display recorded; a second free that fails shows that the
    // memory really went back.
    EXPECT_FALSE(pc::dpmiFreeDosMemory(controller)) << "already freed";
    EXPECT_FALSE(pc::dpmiFreeDosMemory(mode)) << "already freed";
}

TEST(CloseDisplay, WithoutVbeHasNoModeBlockToFree) {
    test_support::TestMachine pc(test::virtualSettings(pc::CardProfile::vga));
    DisplayMode display;
    ASSERT_TRUE(setDisplayMode(display, kWidth, kHeight));
    // The controller query needs its block even on a card without VBE, so closing has one block to
    // free and must pass over the other.
    EXPECT_TRUE(display.controllerBlock.allocated);
    EXPECT_FALSE(display.modeBlock.allocated);  // the controller query already failed
    closeDisplay(display);
    EXPECT_EQ(pc.card().display(), pc::VideoCard::Display::text);
}

// The 3-3-2 palette as the DAC holds it: 6-bit red, green and blue.
struct PaletteEntry {
    std::uint8_t index;
    std::uint8_t red, green, blue;
};

TEST(VgaPalette, IsTheFixed332PaletteInTheDac) {
    test_support::TestMachine pc(test::virtualSettings(pc::CardProfile::vga));
    DisplayMode display;
    ASSERT_TRUE(setDisplayMode(display, kWidth, kHeight));
    const PaletteEntry kEntries[] = {{0xE0, 63, 0, 0},   {0x1C, 0, 63, 0}, {0x03, 0, 0, 63},
                                     {0xFF, 63, 63, 63}, {0x00, 0, 0, 0},  {0x92, 36, 36, 42}};
    for (const PaletteEntry& entry : kEntries) {
        pc::outPort(0x3C7, entry.index);
        EXPECT_EQ(pc::inPort(0x3C9), entry.red) << int{entry.index};
        EXPECT_EQ(pc::inPort(0x3C9), entry.green) << int{entry.index};
        EXPECT_EQ(pc::inPort(0x3C9), entry.blue) << int{entry.index};
    }
    std::set<std::uint32_t> colors;
    pc::outPort(0x3C7, 0);
    for (int i = 0; i < 256; ++i) {
        std::uint32_t rgb = 0;
        for (int c = 0; c < 3; ++c) {
            rgb = rgb << 8 | pc::inPort(0x3C9);
        }
        colors.insert(rgb);
    }
    EXPECT_EQ(colors.size(), 256u) << "every index its own colour";
}

}  // namespace
}  // namespace display
