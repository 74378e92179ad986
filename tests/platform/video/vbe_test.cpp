// The VBE BIOS as the programs query it: the controller block through DPMI 0300h, the mode
// list behind its converted far pointer, and the mode blocks of every card profile.
#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/test_dos_calls.h"
#include "tests/support/test_machine.h"

namespace pc {
namespace {

// The fields of a mode block that the profile test compares. A size is the number of bits in a
// colour channel and a position is its lowest bit within the pixel.
struct ModeBlock {
    std::uint16_t number = 0;
    std::uint16_t attributes = 0;
    int width = 0, height = 0, bitsPerPixel = 0, memoryModel = 0;
    int bytesPerScanLine = 0;
    int redSize = 0, redPosition = 0, greenSize = 0, greenPosition = 0, blueSize = 0,
        bluePosition = 0;
    std::uint32_t physBasePtr = 0;
};

// The controller query of the intro: "VBE2" first, then 4F00h into a 512-byte block.
std::uint32_t queryController(const DosMemoryBlock& block, bool vbe2 = true) {
    // A real-mode segment counts 16-byte paragraphs, so times 16 gives the flat address. The block
    // is cleared first so that nothing from an earlier query can pass for an answer.
    std::uint8_t* at = flatPointer(block.segment * 16u, 512);
    std::memset(at, 0, 512);
    // The signature must be in place before the call, since the BIOS reads it to decide whether it
    // may fill 512 bytes or only 256.
    if (vbe2) {
        std::memcpy(at, "VBE2", 4);
    }
    EXPECT_EQ(realModeVideo(0x4F00, 0, 0, 0, block.segment).eax & 0xFFFF, 0x004Fu);
    return block.segment * 16u;
}

std::vector<std::uint16_t> modeList(std::uint32_t controller) {
    std::vector<std::uint16_t> modes;
    // Offset 14 holds a segment:offset pointer, which has to be converted before it can be read.
    // The list ends at FFFFh, so a card without modes gives an empty vector.
    for (std::uint32_t at = flatOfFarPointer(read32(controller + 14)); read16(at) != 0xFFFF;
         at += 2) {
        modes.push_back(read16(at));
    }
    return modes;
}

// Besides decoding the block, this checks the window fields that must be the same in each mode: 64
// KB steps, a 64 KB window and segment A000h. The block must hold at least 256 bytes.
ModeBlock queryMode(std::uint16_t number, const DosMemoryBlock& block) {
    EXPECT_EQ(realModeVideo(0x4F01, 0, number, 0, block.segment).eax & 0xFFFF, 0x004Fu);
    const std::uint32_t at = block.segment * 16u;
    const std::uint8_t* b = flatPointer(at, 256);
    ModeBlock mode;
    mode.number = number;
    mode.attributes = read16(at);
    EXPECT_EQ(b[2] & 0x07, 0x07) << "window A readable and writeable";
    EXPECT_EQ(read16(at + 4), 64) << "WinGranularity";
    EXPECT_EQ(read16(at + 6), 64) << "WinSize";
    EXPECT_EQ(read16(at + 8), 0xA000) << "WinASegment";
    mode.bytesPerScanLine = read16(at + 16);
    mode.width = read16(at + 18);
    mode.height = read16(at + 20);
    mode.bitsPerPixel = b[25];
    mode.memoryModel = b[27];
    mode.redSize = b[31];
    mode.redPosition = b[32];
    mode.greenSize = b[33];
    mode.greenPosition = b[34];
    mode.blueSize = b[35];
    mode.bluePosition = b[36];
    mode.physBasePtr = read32(at + 40);
    return mode;
}

TEST(VbeController, BlockCarriesSignatureVersionMemoryAndModeList) {
    test_support::TestMachine pc;
    const DosMemoryBlock block = dosBlock(512);
    const std::uint32_t controller = queryController(block);
    // The BIOS replaces the caller's "VBE2" with its own signature in the same four bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(flatPointer(controller, 4)), 4), "VESA");
    EXPECT_EQ(read16(controller + 4), 0x0200);
    EXPECT_EQ(read16(controller + 18), 64) << "4 MB in 64 KB units";
    const char* oem =
        reinterpret_cast<const char*>(flatPointer(flatOfFarPointer(read32(controller + 6)), 1));
    EXPECT_GT(std::strlen(oem), 0u);
    // The same number of modes as kAllModes holds; adding a mode to the card changes both.
    EXPECT_EQ(modeList(controller).size(), 15u);
}

TEST(VbeController, HighResolutionsBringMemoryForTwoPagesOfTheLargest) {
    Settings settings = test_support::virtualSettings();
    settings.resolution = {1920, 1200};
    test_support::TestMachine pc(settings);
    const DosMemoryBlock block = dosBlock(512);
    const std::uint32_t controller = queryController(block);
    EXPECT_EQ(read16(controller + 18), 512) << "32 MB in 64 KB units";
    // 4F02h with the linear frame buffer, then the second page shown.
    EXPECT_EQ(realModeVideo(0x4F02, 0x412A).eax & 0xFFFF, 0x004Fu);
    EXPECT_EQ(realModeVideo(0x4F07, 0, 0, 1200).eax & 0xFFFF, 0x004Fu);
    EXPECT_EQ(pc.screen().width, 1920);
    EXPECT_EQ(pc.screen().height, 1200);
}

TEST(VbeController, WithoutVbe2SignatureOnlyTheFirst256BytesAreWritten) {
    test_support::TestMachine pc;
    const DosMemoryBlock block = dosBlock(512);
    std::uint8_t* at = flatPointer(block.segment * 16u, 512);
    // The EEh fill marks what the BIOS leaves alone: byte 255 must come back zero and byte 256
    // untouched. queryController would not do here, because it clears the block.
    std::memset(at, 0xEE, 512);
    EXPECT_EQ(realModeVideo(0x4F00, 0, 0, 0, block.segment).eax & 0xFFFF, 0x004Fu);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(at), 4), "VESA");
    EXPECT_EQ(read16(block.segment * 16u + 4), 0x0200);
    EXPECT_EQ(at[255], 0x00);
    EXPECT_EQ(at[256], 0xEE);
    EXPECT_EQ(at[511], 0xEE);
}

TEST(VbeController, PlainVgaCardHasNoVbeButMode13h) {
    test_support::TestMachine pc(test_support::virtualSettings(CardProfile::vga));
    const DosMemoryBlock block = dosBlock(512);
    // Any status but 004Fh counts as no VBE. The failed mode set must also leave text mode in
    // place, while the plain BIOS call for mode 13h still works.
    EXPECT_NE(realModeVideo(0x4F00, 0, 0, 0, block.segment).eax & 0xFFFF, 0x004Fu);
    EXPECT_NE(realModeVideo(0x4F02, 0x010E).eax & 0xFFFF, 0x004Fu);
    EXPECT_EQ(pc.screen().width, 0);
    video(0x0013);
    EXPECT_EQ(pc.screen().width, 320);
}

TEST(VbeMode, UnknownModeHasNoBlock) {
    test_support::TestMachine pc;
    const DosMemoryBlock block = dosBlock(256);
    // 0102h is not in the card's mode list, so the query fails instead of returning a block.
    EXPECT_EQ(realModeVideo(0x4F01, 0, 0x0102, 0, block.segment).eax & 0xFFFF, 0x014Fu);
}

// What each card profile offers: mode number, size, depth, mask layout (red, green, blue size
// and position) and whether the mode has a linear frame buffer.
struct ProfileCase {
    const char* name;
    CardProfile profile;
    std::vector<std::uint16_t> modes;
    bool linear;
    Resolution resolution{};  // the scene programs' setting, which adds the high-resolution modes
};

void PrintTo(const ProfileCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<std::uint16_t> kAllModes = {0x120, 0x10D, 0x10E, 0x10F, 0x121,
                                              0x100, 0x122, 0x123, 0x124, 0x125,
                                              0x101, 0x110, 0x111, 0x112, 0x126};
// 960x600, 1280x800, 1600x1000 and 1920x1200 at 32 bits.
const std::vector<std::uint16_t> kAllAndHighModes = {
    0x120, 0x10D, 0x10E, 0x10F, 0x121, 0x100, 0x122, 0x123, 0x124, 0x125,
    0x101, 0x110, 0x111, 0x112, 0x126, 0x127, 0x128, 0x129, 0x12A};

class VbeProfile : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(VbeProfile, ModeListAndModeBlocks) {
    const ProfileCase& param = GetParam();
    Settings settings = test_support::virtualSettings(param.profile);
    settings.resolution = param.resolution;
    test_support::TestMachine pc(settings);
    const DosMemoryBlock controllerBlock = dosBlock(512);
    const DosMemoryBlock modeBlock = dosBlock(256);
    const std::vector<std::uint16_t> modes = modeList(queryController(controllerBlock));
    EXPECT_EQ(modes, param.modes);
    for (std::uint16_t number : modes) {
        SCOPED_TRACE(number);
        const ModeBlock mode = queryMode(number, modeBlock);
        const int depth = mode.bitsPerPixel;
        const int bytesPerPixel = (depth + 7) / 8;
        EXPECT_EQ(mode.bytesPerScanLine, mode.width * bytesPerPixel);
        EXPECT_EQ(mode.memoryModel, depth == 8 ? 4 : 6);
        EXPECT_EQ((mode.attributes & 0x80) != 0, param.linear);
        EXPECT_EQ(mode.physBasePtr, param.linear ? 0xE0000000u : 0u);
        struct Layout {
            int bits, r, rp, g, gp, b, bp;
        };
        constexpr Layout kLayouts[] = {{8, 0, 0, 0, 0, 0, 0},
                                       {15, 5, 10, 5, 5, 5, 0},
                                       {16, 5, 11, 6, 5, 5, 0},
                                       {24, 8, 16, 8, 8, 8, 0},
                                       {32, 8, 16, 8, 8, 8, 0}};
        for (const Layout& layout : kLayouts) {
            if (layout.bits == depth) {
                EXPECT_EQ(mode.redSize, layout.r);
                EXPECT_EQ(mode.redPosition, layout.rp);
                EXPECT_EQ(mode.greenSize, layout.g);
                EXPECT_EQ(mode.greenPosition, layout.gp);
                EXPECT_EQ(mode.blueSize, layout.b);
                EXPECT_EQ(mode.bluePosition, layout.bp);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, VbeProfile,
    ::testing::Values(
        ProfileCase{"vbe", CardProfile::vbe, kAllModes, true},
        ProfileCase{
            "no32",
            CardProfile::vbeNo32,
            {0x120, 0x10D, 0x10E, 0x10F, 0x100, 0x122, 0x123, 0x124, 0x101, 0x110, 0x111, 0x112},
            true},
        ProfileCase{"only16",
                    CardProfile::vbe16,
                    {0x120, 0x10D, 0x10E, 0x100, 0x122, 0x123, 0x101, 0x110, 0x111},
                    true},
        ProfileCase{
            "only555", CardProfile::vbe555, {0x120, 0x10D, 0x100, 0x122, 0x101, 0x110}, true},
        ProfileCase{"nolfb", CardProfile::vbeNoLfb, kAllModes, false},
        ProfileCase{"empty", CardProfile::vbeEmpty, {}, true},
        ProfileCase{"vbe_high", CardProfile::vbe, kAllAndHighModes, true, {1280, 800}},
        ProfileCase{"vbe_designed", CardProfile::vbe, kAllModes, true, {320, 200}},
        ProfileCase{"nolfb_high", CardProfile::vbeNoLfb, kAllAndHighModes, false, {640, 400}},
        ProfileCase{"only16_high",
                    CardProfile::vbe16,
                    {0x120, 0x10D, 0x10E, 0x100, 0x122, 0x123, 0x101, 0x110, 0x111},
                    true,
                    {1920, 1200}}),
    caseName<ProfileCase>);

}  // namespace
}  // namespace pc
