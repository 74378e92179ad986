// What convertFrame writes into video memory, pixel by pixel, in the 24-, 16-, 15- and 8-bit
// modes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "display/video_output.h"
#include "tests/display/display_fixture.h"

namespace display {
namespace {

// Checks the bytes convertFrame leaves in video memory for frames whose pixels are chosen by hand.
// A test builds a Conversion for one card, fills the whole frame, may then overwrite single
// pixels, converts, and reads the visible page through the pointer convert() returns. A table of
// cases pins single colours in the 16-, 15- and 8-bit formats; separate tests cover the byte order
// in 24 bits and the path of the carried errors in 8 bits. The pointer leads into video memory, so
// the next convert() changes what it shows.
constexpr int kWidth = 320;
constexpr int kHeight = 200;

struct Color {
    std::uint8_t blue, green, red;
};

class Conversion {
  public:
    explicit Conversion(pc::CardProfile card)
        : pc_(test::virtualSettings(card)), frame_(kWidth * kHeight * 4) {
        // An ASSERT cannot be used in a constructor, so a failed mode set is reported here but the
        // test runs on.
        EXPECT_TRUE(setDisplayMode(display_, kWidth, kHeight));
    }

    void fill(Color color) {
        for (int i = 0; i < kWidth * kHeight; ++i) {
            set(i % kWidth, i / kWidth, color);
        }
    }
    void set(int x, int y, Color color) {
        std::uint8_t* p = &frame_[(y * kWidth + x) * 4];
        p[0] = color.blue;
        p[1] = color.green;
        p[2] = color.red;
    }
    const std::uint8_t* convert() {
        convertFrame(display_, frame_.data());
        const std::size_t bytes = kWidth * kHeight * ((display_.bitsPerPixel + 7) / 8);
        return pc::flatPointer(display_.visiblePage, bytes);
    }
    std::uint16_t word(const std::uint8_t* page, int pixel) {
        std::uint16_t value;
        std::memcpy(&value, page + pixel * 2, 2);
        return value;
    }
    const DisplayMode& display() const { return display_; }

  private:
    test_support::TestMachine pc_;
    DisplayMode display_;
    std::vector<std::uint8_t> frame_;
};

constexpr Color kWhite{255, 255, 255};
constexpr Color kGrey{128, 128, 128};
constexpr Color kMixed{10, 200, 100};

struct PixelCase {
    const char* name;
    pc::CardProfile card;
    Color color;
    // In the 8-bit cases this holds the single index byte.
    std::uint16_t expected;
};

// Each field is the nearest level. Mixed in 5:6:5: red 100 gives 12, green 200 gives 49 and blue
// 10 gives 1, packed as 6621h. In 3-3-2 they give 3, 5 and 0, packed as 74h.
const PixelCase kPixels[] = {
    {"rgb565_white", pc::CardProfile::vbe16, kWhite, 0xFFFF},
    {"rgb565_grey", pc::CardProfile::vbe16, kGrey, 0x8410},
    {"rgb565_mixed", pc::CardProfile::vbe16, kMixed, 0x6621},
    {"rgb555_white", pc::CardProfile::vbe555, kWhite, 0x7FFF},
    {"rgb555_grey", pc::CardProfile::vbe555, kGrey, 0x4210},
    {"rgb555_mixed", pc::CardProfile::vbe555, kMixed, 0x3301},
    {"indexed_white", pc::CardProfile::vga, kWhite, 0xFF},
    {"indexed_grey", pc::CardProfile::vga, kGrey, 0x92},
    {"indexed_mixed", pc::CardProfile::vga, kMixed, 0x74},
};

class OnePixel : public ::testing::TestWithParam<PixelCase> {};

// The first pixel of a frame, which no carried error reaches.
TEST_P(OnePixel, BecomesItsValue) {
    const PixelCase& c = GetParam();
    Conversion conversion(c.card);
    conversion.fill(c.color);
    const std::uint8_t* page = conversion.convert();
    if (conversion.display().bitsPerPixel == 8) {
        EXPECT_EQ(page[0], c.expected);
    } else {
        EXPECT_EQ(conversion.word(page, 0), c.expected);
        EXPECT_EQ(conversion.word(page, kWidth * kHeight - 1), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, OnePixel, ::testing::ValuesIn(kPixels),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SixteenBits, PairsPutTheFirstPixelInTheLowHalf) {
    Conversion conversion(pc::CardProfile::vbe16);
    conversion.fill({0, 0, 0});
    conversion.set(0, 0, kWhite);
    // An odd position in the second pair, so swapped halves would show in both pairs.
    conversion.set(3, 0, kMixed);
    const std::uint8_t* page = conversion.convert();
    EXPECT_EQ(conversion.word(page, 0), 0xFFFF);
    EXPECT_EQ(conversion.word(page, 1), 0x0000);
    EXPECT_EQ(conversion.word(page, 2), 0x0000);
    EXPECT_EQ(conversion.word(page, 3), 0x6621);
}

TEST(TwentyFourBits, PacksBlueGreenRedOfEachPixel) {
    Conversion conversion(pc::CardProfile::vbeNo32);
    conversion.fill({0, 0, 0});
    for (int x = 0; x < 5; ++x) {
        const auto v = static_cast<std::uint8_t>(10 * x);
        conversion.set(x, 0,
                       {static_cast<std::uint8_t>(v + 1), static_cast<std::uint8_t>(v + 2),
                        static_cast<std::uint8_t>(v + 3)});
    }
    const std::uint8_t* page = conversion.convert();
    // The five pixels take 15 bytes; the closing 0 is the blue of the black sixth pixel.
    const std::uint8_t expected[] = {1, 2, 3, 11, 12, 13, 21, 22, 23, 31, 32, 33, 41, 42, 43, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(page, page + 16),
              std::vector<std::uint8_t>(std::begin(expected), std::end(expected)));
}

// 3-3-2: green is bits 2-4, blue bits 0-1. Alone, green 130 and blue 140 give 4 and 2 (12h); the
// errors of green 100 (-5, quantised to 3) and blue 43 (-21, quantised to 1) bring them down to
// 3 and 1 (0Dh) both to the right and below.
TEST(EightBits, DiffusesHalfTheErrorRightAndHalfDown) {
    Conversion conversion(pc::CardProfile::vga);
    conversion.fill({0, 0, 0});
    conversion.set(0, 0, {43, 100, 0});
    conversion.set(1, 0, {140, 130, 0});
    conversion.set(0, 1, {140, 130, 0});
    // Its neighbours are black, and black passes no error on, so this pixel shows its value alone.
    conversion.set(5, 5, {140, 130, 0});
    const std::uint8_t* page = conversion.convert();
    EXPECT_EQ(page[0], 0x0D);
    EXPECT_EQ(page[1], 0x0D) << "right";
    EXPECT_EQ(page[kWidth], 0x0D) << "below";
    EXPECT_EQ(page[5 * kWidth + 5], 0x12) << "no error reaches it";
}

TEST(EightBits, StartsEveryRowWithoutCarriedErrors) {
    Conversion conversion(pc::CardProfile::vga);
    conversion.fill({0, 0, 0});
    // This pixel has an error to pass right, and the next byte in memory is the first pixel of row
    // 1.
    conversion.set(kWidth - 1, 0, {43, 100, 0});
    conversion.set(0, 1, {140, 130, 0});
    const std::uint8_t* page = conversion.convert();
    EXPECT_EQ(page[kWidth - 1], 0x0D);
    EXPECT_EQ(page[kWidth], 0x12) << "the end of the row above carries nothing over";
}

TEST(EightBits, StartsEveryFrameWithoutCarriedErrors) {
    Conversion conversion(pc::CardProfile::vga);
    // No channel lies on a level here (blue 77 against 85, for one), so errors are carried all
    // through the frame.
    conversion.fill({77, 150, 201});
    const std::uint8_t* page = conversion.convert();
    // Copied, because the second conversion overwrites the page.
    const std::vector<std::uint8_t> first(page, page + kWidth * kHeight);
    page = conversion.convert();
    EXPECT_EQ(std::vector<std::uint8_t>(page, page + kWidth * kHeight), first);
}

}  // namespace
}  // namespace display
