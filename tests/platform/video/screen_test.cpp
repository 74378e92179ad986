// What the monitor shows after the calls the programs make: mode sets with and without the
// linear frame buffer, the banked window, display start, logical line length, every pixel
// format, mode 13h with its DAC, and text mode.
#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <string>
#include <vector>

#include "platform/machine/address_space.h"
#include "platform/machine/fault.h"
#include "platform/video/screen_decoder.h"
#include "platform/video/vbe_blocks.h"
#include "platform/video/video_card.h"
#include "tests/support/test_dos_calls.h"
#include "tests/support/test_machine.h"

namespace pc {
namespace {

constexpr std::uint32_t kWindow = 0xA0000;
constexpr std::uint32_t kLinearFrameBuffer = 0xE0000000;

// The status is AX alone, so the upper half of EAX is masked off. AL is 4Fh when the call is
// supported and AH is 0 on success, which makes 014Fh, 024Fh and 034Fh different kinds of failure.
std::uint16_t status(const Registers& registers) {
    return registers.eax & 0xFFFF;
}
std::uint16_t status(const VbeRegisters& registers) {
    return registers.eax & 0xFFFF;
}

// Callers must write through the linear address this returns, as programs under DPMI do, and not
// assume that it equals the physical one.
std::uint32_t mapFrameBuffer() {
    std::uint32_t linear = 0;
    EXPECT_TRUE(dpmiMapPhysicalAddress(kLinearFrameBuffer, 4 * 1024 * 1024, linear));
    return linear;
}

// The range has to be mapped first: flatPointer raises a machine fault, which ends the process,
// for memory that is not there.
void poke(std::uint32_t address, std::vector<std::uint8_t> bytes) {
    std::memcpy(flatPointer(address, bytes.size()), bytes.data(), bytes.size());
}

TEST(ModeSet, LinearFrameBufferBitSelectsTheLinearFrameBuffer) {
    test_support::TestMachine pc;
    EXPECT_EQ(status(video(0x4F02, 0x4121)), kVbeSuccess);  // 320x200x32, linear
    const std::uint32_t linear = mapFrameBuffer();
    poke(linear + (10 * 320 + 7) * 4, {0x30, 0x20, 0x10, 0x00});
    const Picture screen = pc.screen();
    ASSERT_EQ(screen.width, 320);
    ASSERT_EQ(screen.height, 200);
    EXPECT_EQ(screen.at(7, 10), 0x102030u);
    EXPECT_EQ(screen.at(8, 10), 0u);
}

TEST(ModeSet, WithoutTheBitTheModeIsBankedAndTheFrameBufferUnmapped) {
    test_support::TestMachine pc;
    EXPECT_EQ(status(video(0x4F02, 0x0121)), kVbeSuccess);
    EXPECT_FALSE(pc.card().linearSelected());
    EXPECT_EQ(pc.memory().find(kLinearFrameBuffer, 4), nullptr);
    EXPECT_EXIT(flatPointer(kLinearFrameBuffer, 4), ::testing::ExitedWithCode(kMachineFaultStatus),
                "general protection fault.*E0000000h");
}

TEST(ModeSet, CardWithoutLinearFrameBufferRefusesTheBit) {
    test_support::TestMachine pc(test_support::virtualSettings(CardProfile::vbeNoLfb));
    EXPECT_EQ(status(video(0x4F02, 0x4121)), kVbeFailed);
    EXPECT_EQ(pc.screen().width, 0) << "still in text mode";
    EXPECT_EQ(status(video(0x4F02, 0x0121)), kVbeSuccess);
    EXPECT_EQ(pc.screen().width, 320);
    std::uint32_t linear = 0;
    EXPECT_FALSE(dpmiMapPhysicalAddress(0x00100000, 4096, linear)) << "nothing on the bus there";
}

TEST(ModeSet, UnknownModeFailsAndMemoryIsClearedUnlessKept) {
    test_support::TestMachine pc;
    EXPECT_EQ(status(video(0x4F02, 0x0199)), kVbeFailed);
    EXPECT_EQ(status(video(0x4F02, 0x0121)), kVbeSuccess);
    poke(kWindow, {1, 2, 3});
    EXPECT_EQ(status(video(0x4F02, 0x8121)), kVbeSuccess);  // bit 15: keep video memory
    EXPECT_EQ(pc.screen().at(0, 0), 0x030201u);
    EXPECT_EQ(status(video(0x4F02, 0x0121)), kVbeSuccess);
    EXPECT_EQ(pc.screen().at(0, 0), 0u);
}

TEST(Window, BankNShowsVideoMemoryFromNTimes64Kilobytes) {
    test_support::TestMachine pc;
    EXPECT_EQ(status(video(0x4F02, 0x0121)), kVbeSuccess);  // 320x200x32: 1280 bytes a line
    for (std::uint16_t bank = 0; bank < 4; ++bank) {
        EXPECT_EQ(status(video(0x4F05, 0, 0, bank)), kVbeSuccess);
        poke(kWindow + 0x100, {static_cast<std::uint8_t>(0x10 + bank), 0, 0, 0});
    }
    const Registers get = video(0x4F05, 0x0100);
    EXPECT_EQ(status(get), kVbeSuccess);
    EXPECT_EQ(get.edx & 0xFFFF, 3u);
    const Picture screen = pc.screen();
    for (std::uint32_t bank = 0; bank < 4; ++bank) {
        const std::uint32_t offset = bank * 65536 + 0x100;
        EXPECT_EQ(screen.at(static_cast<int>(offset % 1280 / 4), static_cast<int>(offset / 1280)),
                  0x10 + bank);
    }
    EXPECT_EQ(status(video(0x4F05, 0, 0, 64)), kVbeFailed) << "beyond the 4 MB of video memory";
}

TEST(DisplayStart, SetAndGetMoveTheScreen) {
    test_support::TestMachine pc;
    EXPECT_EQ(status(video(0x4F02, 0x4121)), kVbeSuccess);
    const std::uint32_t linear = mapFrameBuffer();
    // A marker on the first line of the second page, as the ray tracer's page flip shows it.
    poke(linear + 200 * 1280 + 5 * 4, {0xFF, 0, 0, 0});
    EXPECT_EQ(pc.screen().at(5, 0), 0u);
    EXPECT_EQ(status(realModeVideo(0x4F07, 0x0000, 0, 200)), kVbeSuccess);
    const VbeRegisters get = realModeVideo(0x4F07, 0x0001);
    EXPECT_EQ(get.ecx & 0xFFFF, 0u);
    EXPECT_EQ(get.edx & 0xFFFF, 200u);
    EXPECT_EQ(pc.screen().at(5, 0), 0x0000FFu);
    EXPECT_EQ(status(realModeVideo(0x4F07, 0x0080, 5, 200)), kVbeSuccess);  // first pixel 5
    EXPECT_EQ(pc.screen().at(0, 0), 0x0000FFu);
}

TEST(DisplayStart, ScanOutWrapsAtTheEndOfVideoMemory) {
    test_support::TestMachine pc;
    EXPECT_EQ(status(video(0x4F02, 0x4121)), kVbeSuccess);
    const std::uint32_t linear = mapFrameBuffer();
    poke(linear, {0x00, 0xFF, 0x00, 0x00});
    // Line 3276 starts 1024 bytes before the end of the 4 MB: its pixel 256 is byte 0.
    EXPECT_EQ(status(realModeVideo(0x4F07, 0x0000, 0, 3276)), kVbeSuccess);
    EXPECT_EQ(pc.screen().at(256, 0), 0x00FF00u);
}

// The window and the capture decode every frame into the picture they keep: the same pixels as a
// fresh decode, in the same storage once it has the size, wrapped rows and text mode included.
TEST(DisplayStart, DecodingIntoAKeptPictureReusesItsStorage) {
    test_support::TestMachine pc;
    EXPECT_EQ(status(video(0x4F02, 0x4121)), kVbeSuccess);
    const std::uint32_t linear = mapFrameBuffer();
    poke(linear, {0x00, 0xFF, 0x00, 0x00});
    Picture kept;
    decodeScreenInto(pc.card(), kept);
    const std::uint32_t* storage = kept.pixels.data();
    for (const int startLine : {0, 3276}) {
        EXPECT_EQ(status(realModeVideo(0x4F07, 0x0000, 0, startLine)), kVbeSuccess);
        decodeScreenInto(pc.card(), kept);
        EXPECT_EQ(kept.pixels, pc.screen().pixels) << "start line " << startLine;
        EXPECT_EQ(kept.pixels.data(), storage) << "start line " << startLine;
    }
    video(0x0003);
    decodeScreenInto(pc.card(), kept);
    EXPECT_EQ(kept.width, 0);
}

TEST(ScanLineLength, PixelsAndBytesSetTheLineTheMonitorFollows) {
    test_support::TestMachine pc;
    EXPECT_EQ(status(video(0x4F02, 0x010E)), kVbeSuccess);  // 320x200 5:6:5
    VbeRegisters set = realModeVideo(0x4F06, 0x0000, 400);
    EXPECT_EQ(status(set), kVbeSuccess);
    EXPECT_EQ(set.ebx & 0xFFFF, 800u) << "bytes per line";
    EXPECT_EQ(set.ecx & 0xFFFF, 400u) << "pixels per line";
    EXPECT_EQ(set.edx & 0xFFFF, 4u * 1024 * 1024 / 800) << "lines in video memory";
    poke(kWindow + 800, {0x1F, 0x00});  // line 1, pixel 0: full blue
    EXPECT_EQ(pc.screen().at(0, 1), 0x0000FFu);
    const VbeRegisters get = realModeVideo(0x4F06, 0x0001);
    EXPECT_EQ(get.ebx & 0xFFFF, 800u);
    EXPECT_EQ(status(realModeVideo(0x4F06, 0x0002, 1024)), kVbeSuccess);
    EXPECT_EQ(realModeVideo(0x4F06, 0x0001).ecx & 0xFFFF, 512u);
    const VbeRegisters maximum = realModeVideo(0x4F06, 0x0003);
    EXPECT_EQ(status(maximum), kVbeSuccess);
    EXPECT_GE(maximum.ebx & 0xFFFF, 1024u);
    EXPECT_EQ(status(realModeVideo(0x4F06, 0x0002, 60000)), 0x024F) << "too wide for the card";
}

// One pixel value per format and the colour the monitor shows for it.
struct PixelCase {
    const char* name;
    std::uint16_t mode;
    // In memory order, lowest byte first; the count is also the size of one pixel, which the test
    // uses to find pixel 1.
    std::vector<std::uint8_t> bytes;
    std::uint32_t rgb;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PixelCase; failures then show the case name.
void PrintTo(const PixelCase& c, std::ostream* os) {
    *os << c.name;
}

class PixelFormat : public ::testing::TestWithParam<PixelCase> {};

TEST_P(PixelFormat, DecodesThroughTheModesMasks) {
    test_support::TestMachine pc;
    const PixelCase& param = GetParam();
    EXPECT_EQ(status(video(0x4F02, param.mode)), kVbeSuccess);
    poke(kWindow + param.bytes.size(), param.bytes);  // pixel 1 of line 0
    EXPECT_EQ(pc.screen().at(1, 0), param.rgb);
    EXPECT_EQ(pc.screen().at(0, 0), 0u);
}

// Short channels widen by repeating their top bits. In mixed555 the bytes 01 33 form 0x3301, that
// is red 12, green 24, blue 1; 24 becomes 24 × 8 + 24 / 4 = 198 = C6h, where plain scaling to 255
// would round to 197.
INSTANTIATE_TEST_SUITE_P(
    Formats, PixelFormat,
    ::testing::Values(PixelCase{"white555", 0x10D, {0xFF, 0x7F}, 0xFFFFFFu},
                      PixelCase{"mixed555", 0x10D, {0x01, 0x33}, 0x63C608u},
                      PixelCase{"grey565", 0x10E, {0x10, 0x84}, 0x848284u},
                      PixelCase{"mixed565", 0x10E, {0x21, 0x66}, 0x63C708u},
                      PixelCase{"blueGreenRed24", 0x10F, {0x0A, 0xC8, 0x64}, 0x64C80Au},
                      PixelCase{
                          "reservedByteIgnored32", 0x121, {0x0A, 0xC8, 0x64, 0xEE}, 0x64C80Au},
                      PixelCase{"defaultPaletteRed8", 0x120, {0x28}, 0xFF0000u}),
    caseName<PixelCase>);

TEST(Mode13h, BiosDacCallAndPortsSetThePalette) {
    test_support::TestMachine pc;
    video(0x0013);
    // Pixel n holds value n, so each pixel on the first line shows the DAC register of the same
    // number.
    poke(kWindow, {0, 1, 2, 3, 4});
    // Register 1 by the BIOS: DH red, CH green, CL blue.
    video(0x1010, 1, 0x2010, 0x3F00);
    // Registers 2 and 3 by the ports: one index, six values, auto-increment.
    outPort(0x3C8, 2);
    // The index moves on after each third value, so these six fill registers 2 and 3 and leave it
    // at 4. Six-bit values widen to eight the same way: the 32 set by the BIOS call gives 32 × 4 +
    // 32 / 16 = 130 = 82h.
    for (std::uint8_t value : {63, 0, 0, 0, 63, 0}) {
        outPort(0x3C9, value);
    }
    // Only red is sent, and it must show at once, before green and blue follow.
    outPort(0x3C9, 0xFF);  // register 4: only the low 6 bits count
    const Picture screen = pc.screen();
    ASSERT_EQ(screen.width, 320);
    EXPECT_EQ(screen.at(0, 0), 0x000000u) << "register 0 keeps its default, black";
    EXPECT_EQ(screen.at(1, 0), 0xFF8241u);
    EXPECT_EQ(screen.at(2, 0), 0xFF0000u);
    EXPECT_EQ(screen.at(3, 0), 0x00FF00u);
    EXPECT_EQ(screen.at(4, 0) >> 16, 0xFFu);
    EXPECT_EQ(screen.at(4, 0) & 0xFFFF, 0x0000u) << "green and blue of register 4 still default";
    // Port 3C7h sets a separate read index, so reading the red of register 2 leaves the write
    // index at 4, where register 4 still awaits two values.
    outPort(0x3C7, 2);
    EXPECT_EQ(inPort(0x3C9), 63);
    EXPECT_EQ(inPort(0x3C8), 4) << "write index moved on past register 3";
}

TEST(Mode13h, DefaultPaletteIsTheVgaOne) {
    test_support::TestMachine pc;
    video(0x0013);
    const std::vector<std::pair<std::uint8_t, std::uint32_t>> expected = {
        {0x01, 0x0000AA}, {0x06, 0xAA5500}, {0x0F, 0xFFFFFF}, {0x10, 0x000000},
        {0x1F, 0xFFFFFF}, {0x20, 0x0000FF}, {0x28, 0xFF0000}, {0x2C, 0xFFFF00},
        {0x30, 0x00FF00}, {0x68, 0x000071}, {0xF7, 0x2C3041}, {0xFF, 0x000000}};
    for (const auto& [index, rgb] : expected) {
        // Each index is written at the x position equal to itself, so one picture checks the whole
        // list.
        poke(kWindow + index, {index});
    }
    const Picture screen = pc.screen();
    for (const auto& [index, rgb] : expected) {
        EXPECT_EQ(screen.at(index, 0), rgb) << "register " << int{index};
    }
}

TEST(TextMode, DecodesToNoPicture) {
    test_support::TestMachine pc;
    EXPECT_EQ(pc.screen().width, 0) << "the PC starts in text mode";
    video(0x0013);
    EXPECT_EQ(pc.screen().width, 320);
    video(0x0003);
    EXPECT_EQ(pc.screen().width, 0);
    // Modes 13h and 3 were set by the plain BIOS call, so the display start call has no VBE mode
    // to work on and answers with its own status.
    EXPECT_EQ(status(realModeVideo(0x4F07, 0x0001)), 0x034F) << "no VBE mode is set";
}

}  // namespace
}  // namespace pc
