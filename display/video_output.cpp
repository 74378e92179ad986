#include "display/video_output.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#include "display/enlargement.h"
#include "platform/video/vbe_blocks.h"

namespace display {

namespace {

using pc::ModeInfoBlock;
using pc::VbeInfoBlock;

constexpr std::uint16_t kControllerParagraphs = sizeof(VbeInfoBlock) / 16;
constexpr std::uint16_t kModeParagraphs = sizeof(ModeInfoBlock) / 16;
constexpr std::uint16_t kModeNumberMask = 0x0FFF;
constexpr std::uint32_t kVgaWindow = 0xA0000;

constexpr std::uint16_t kDacWriteIndex = 0x3C8;
constexpr std::uint16_t kDacData = 0x3C9;

// The 16- and 8-bit parts of the real-mode registers, set as real-mode code would: the rest of
// the 32-bit field keeps its value.
void setLow16(std::uint32_t& field, std::uint16_t value) {
    // Setting 0x4F00 in 0x12345678 gives 0x12344F00.
    field = (field & 0xFFFF0000u) | value;
}
void setLow8(std::uint32_t& field, std::uint8_t value) {
    field = (field & 0xFFFFFF00u) | value;
}
std::uint16_t low16(std::uint32_t field) {
    return static_cast<std::uint16_t>(field & 0xFFFF);
}

// Real-mode int 10h through DPMI 0300h.
void callVideoBios(pc::VbeRegisters& registers) {
    // With SS and SP both zero the DPMI host supplies the real-mode stack; stale values here would
    // be taken as a stack address.
    registers.ebp = 0;
    registers.ss = 0;
    registers.sp = 0;
    pc::dpmiSimulateRealModeInterrupt(0x10, registers);
}

// Copied bytewise, so the address need not be aligned for T. T has to be trivially copyable.
template <typename T>
T readFlat(std::uint32_t address) {
    T value;
    std::memcpy(&value, pc::flatPointer(address, sizeof value), sizeof value);
    return value;
}

// Does nothing for a block already held, so that repeated mode searches reuse it. The flat address
// is the segment times 16: segment 0x1234 lies at 0x12340.
bool allocate(ConventionalBlock& block, std::uint16_t paragraphs) {
    if (block.allocated) {
        return true;
    }
    pc::DosMemoryBlock dos;
    if (!pc::dpmiAllocateDosMemory(paragraphs, dos)) {
        return false;
    }
    block = {dos.segment, dos.selector, std::uint32_t{dos.segment} * 16, true};
    return true;
}

void release(ConventionalBlock& block) {
    if (block.allocated) {
        pc::dpmiFreeDosMemory(block.selector);
    }
    // Clearing the block makes a second release harmless and lets allocate fetch a new one.
    block = {};
}

bool queryController(DisplayMode& display) {
    pc::VbeRegisters& r = display.registers;
    setLow16(r.eax, 0x4F00);
    r.es = display.controllerBlock.segment;
    setLow16(r.edi, 0);
    callVideoBios(r);
    return (low16(r.eax) >> 8) == 0 &&
           readFlat<std::uint16_t>(display.controllerBlock.address +
                                   offsetof(VbeInfoBlock, vbeVersion)) >= pc::kVbeVersion2;
}

// Overwrites the mode block, so its fields describe the mode queried last.
void queryMode(DisplayMode& display, std::uint16_t mode) {
    pc::VbeRegisters& r = display.registers;
    setLow16(r.eax, 0x4F01);
    setLow16(r.ecx, mode);
    r.es = display.modeBlock.segment;
    setLow16(r.edi, 0);
    callVideoBios(r);
}

// The first entry of the controller's mode list with this size and depth, or pc::kEndOfModeList.
std::uint16_t findMode(DisplayMode& display, int width, int height, int depth) {
    const auto farPointer = readFlat<std::uint32_t>(display.controllerBlock.address +
                                                    offsetof(VbeInfoBlock, videoModePtr));
    std::uint32_t entry = (farPointer >> 16) * 16 + (farPointer & 0xFFFF);
    const std::uint32_t info = display.modeBlock.address;
    for (;; entry += 2) {
        const auto number = readFlat<std::uint16_t>(entry);
        if (number == pc::kEndOfModeList) {
            return pc::kEndOfModeList;
        }
        const auto mode = static_cast<std::uint16_t>(number & kModeNumberMask);
        queryMode(display, mode);
        if (readFlat<std::uint16_t>(info + offsetof(ModeInfoBlock, xResolution)) == width &&
            readFlat<std::uint16_t>(info + offsetof(ModeInfoBlock, yResolution)) == height &&
            readFlat<std::uint8_t>(info + offsetof(ModeInfoBlock, bitsPerPixel)) == depth) {
            return mode;
        }
    }
}

// Sets a single page at the VGA window; backPage is left as it was.
void setVgaMode13(DisplayMode& display) {
    pc::Registers setMode;
    setMode.eax = 0x0013;
    pc::interrupt10(setMode);
    display.width = 320;
    display.height = 200;
    display.pixelCount = 64000;
    display.bitsPerPixel = 8;
    display.pixelFormat = PixelFormat::indexed8;
    display.visiblePage = kVgaWindow;
}

// Colour i is red (i >> 5), green (i >> 2) & 7 and blue i & 3, spread over the DAC's 6 bits.
void loadPalette332() {
    // The DAC moves on to the next colour after three data writes, so the index is set once.
    // Colour 182 has the fields 5, 5 and 2 and gets 45, 45 and 42. The layout is that of the 8-bit
    // quantiser fields.
    pc::outPort(kDacWriteIndex, 0);
    for (int i = 0; i < 256; ++i) {
        pc::outPort(kDacData, static_cast<std::uint8_t>((i >> 5) * 63 / 7));
        pc::outPort(kDacData, static_cast<std::uint8_t>(((i >> 2) & 7) * 63 / 7));
        pc::outPort(kDacData, static_cast<std::uint8_t>((i & 3) * 63 / 3));
    }
}

}  // namespace

bool findLinearMode(DisplayMode& display, int width, int height, int depth) {
    if (!allocate(display.controllerBlock, kControllerParagraphs)) {
        return false;
    }
    if (!queryController(display)) {
        return false;
    }
    if (!allocate(display.modeBlock, kModeParagraphs)) {
        return false;
    }
    const std::uint16_t mode = findMode(display, width, height, depth);
    if (mode == pc::kEndOfModeList) {
        return false;
    }
    display.width = width;
    display.height = height;
    display.bitsPerPixel = depth;
    display.pixelCount = width * height;
    const auto physicalBase =
        readFlat<std::uint32_t>(display.modeBlock.address + offsetof(ModeInfoBlock, physBasePtr));
    if (physicalBase == 0) {
        return false;
    }
    pc::VbeRegisters& r = display.registers;
    setLow16(r.eax, 0x4F02);
    setLow16(r.ebx, static_cast<std::uint16_t>(mode + pc::kVbeLinearFlag));
    callVideoBios(r);
    if (!display.frameBufferMapped) {
        const std::uint32_t videoMemory =
            std::uint32_t{readFlat<std::uint16_t>(display.controllerBlock.address +
                                                  offsetof(VbeInfoBlock, totalMemory))} *
            65536;
        pc::dpmiMapPhysicalAddress(physicalBase, videoMemory, display.visiblePage);
        display.backPage = display.visiblePage + static_cast<std::uint32_t>(
                                                     display.pixelCount * display.bitsPerPixel / 8);
        display.frameBufferMapped = true;
    }
    setLow16(r.eax, 0x4F06);
    setLow8(r.ebx, 0);  // BL 0: the length is given in pixels
    setLow16(r.ecx, static_cast<std::uint16_t>(width));
    callVideoBios(r);
    return true;
}

bool setDisplayMode(DisplayMode& display, int width, int height) {
    struct Depth {
        int bits;
        PixelFormat format;
    };
    static constexpr std::array<Depth, 4> kDepths{{{32, PixelFormat::bgr32},
                                                   {24, PixelFormat::bgr24},
                                                   {16, PixelFormat::rgb565},
                                                   {15, PixelFormat::rgb555}}};
    bool found = false;
    for (const Depth& depth : kDepths) {
        if (findLinearMode(display, width, height, depth.bits)) {
            display.pixelFormat = depth.format;
            found = true;
            break;
        }
    }
    if (!found) {
        if (width == 320 && height == 200) {
            setVgaMode13(display);
            loadPalette332();
        } else if (findLinearMode(display, width, height, 8)) {
            display.pixelFormat = PixelFormat::indexed8;  // with the palette the mode set loads
        } else {
            return false;
        }
    }
    if (display.bitsPerPixel < 24) {
        display.quantiser = buildQuantiserTables(display.bitsPerPixel);
    }
    display.errorRow.assign(static_cast<std::size_t>(display.width) * 3, 0);
    return true;
}

// Swaps the page addresses and moves the display start to match. The start line is read back from
// the BIOS and toggled: with a height of 480 it goes from 0 to 480, then back to 0.
void flipPages(DisplayMode& display) {
    std::swap(display.visiblePage, display.backPage);
    pc::VbeRegisters& r = display.registers;
    setLow16(r.eax, 0x4F07);
    setLow16(r.ebx, 1);  // get
    callVideoBios(r);
    const std::uint16_t line = low16(r.edx);
    setLow16(r.eax, 0x4F07);
    setLow16(r.ebx, 0);  // set at once, without waiting for the retrace
    // CX keeps the first pixel the get returned.
    setLow16(r.edx, line == 0 ? static_cast<std::uint16_t>(display.height) : 0);
    callVideoBios(r);
}

void closeDisplay(DisplayMode& display) {
    release(display.controllerBlock);
    release(display.modeBlock);
    pc::Registers textMode;
    textMode.eax = 0x0003;
    pc::interrupt10(textMode);
}

}  // namespace display
