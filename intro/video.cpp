#include "intro/video.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "intro/bios_calls.h"
#include "intro/frame_buffer.h"
#include "intro/presenters.h"
#include "platform/machine/dos.h"
#include "platform/video/vbe_blocks.h"

namespace intro {

namespace {

using pc::ModeInfoBlock;
using pc::VbeInfoBlock;

constexpr std::size_t kVideoModePtr = offsetof(VbeInfoBlock, videoModePtr);
constexpr std::size_t kControllerInfoSize = sizeof(VbeInfoBlock);
constexpr std::size_t kModeInfoSize = sizeof(ModeInfoBlock);

// Conventional memory for the two queries, held until releaseVideoMemory.
pc::DosMemoryBlock gControllerBlock;
pc::DosMemoryBlock gModeBlock;
bool gBlocksAllocated = false;
// False when the card answered the controller query with anything but success: then there is
// no mode list to walk.
bool gModeListValid = false;

// The information of the mode findVbeMode read last, which is the mode it found.
ModeInfoBlock gModeInformation;

std::uint8_t* blockPointer(const pc::DosMemoryBlock& block, std::size_t size) {
    return pc::flatPointer(std::uint32_t{block.segment} * 16, size);
}

template <typename T>
T readAt(const std::uint8_t* bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

void readControllerInfo() {
    if (!gBlocksAllocated) {
        pc::dpmiAllocateDosMemory(kControllerInfoSize / 16, gControllerBlock);
        pc::dpmiAllocateDosMemory(kModeInfoSize / 16, gModeBlock);
        gBlocksAllocated = true;
    }
    std::uint8_t* info = blockPointer(gControllerBlock, kControllerInfoSize);
    std::memset(info, 0, kControllerInfoSize);
    std::memcpy(info, "VBE2", 4);
    const pc::VbeRegisters result =
        realModeVideoInterrupt(0x4F00, 0, 0, 0, gControllerBlock.segment);
    gModeListValid = (result.eax & 0xFFFF) == pc::kVbeSuccess;
    if (gModeListValid) {
        const auto farPointer = readAt<std::uint32_t>(info, kVideoModePtr);
        const std::uint32_t flat = (farPointer >> 16) * 16 + (farPointer & 0xFFFF);
        std::memcpy(info + kVideoModePtr, &flat, sizeof flat);
    }
}

void readModeInfo(std::uint16_t mode) {
    realModeVideoInterrupt(0x4F01, 0, mode, 0, gModeBlock.segment);
    std::memcpy(&gModeInformation, blockPointer(gModeBlock, kModeInfoSize), kModeInfoSize);
}

PixelLayout foundModeLayout() {
    const ModeInfoBlock& info = gModeInformation;
    return {.bytesPerPixel = (info.bitsPerPixel + 7) / 8,
            .redPosition = info.redFieldPosition,
            .redSize = info.redMaskSize,
            .greenPosition = info.greenFieldPosition,
            .greenSize = info.greenMaskSize,
            .bluePosition = info.blueFieldPosition,
            .blueSize = info.blueMaskSize};
}

void presentNothing() {}

// Menu choices 1 to 4: the mode searched. The design shows only choice 1 (the frame copied as it
// is); choices 2 to 4 get a presenter here that converts the frame to the mode's pixel format and,
// at 640 x 400, doubles it.
struct VbeChoice {
    int width;
    int height;
    int depth;
};
constexpr std::array<VbeChoice, 4> kVbeChoices{
    {{320, 200, 32}, {320, 200, 16}, {640, 400, 32}, {640, 400, 16}}};

bool setupVbeMode(int choice) {
    const VbeChoice& wanted = kVbeChoices[choice - 1];
    const int mode = findVbeMode(wanted.width, wanted.height, wanted.depth);
    if (mode < 0) {
        return false;
    }
    if (choice == 1) {
        presentFrame = presentBankedCopy;
    } else {
        prepareConvertedPresenter(foundModeLayout(), wanted.width / kScreenWidth);
        presentFrame = presentConverted;
    }
    // Windowed access: no linear frame buffer bit. The display starts at the first pixel of the
    // first line; the line length is counted in pixels.
    videoInterrupt(0x4F02, static_cast<std::uint32_t>(mode));
    realModeVideoInterrupt(0x4F07, 0, 0, 0, 0);
    realModeVideoInterrupt(0x4F06, 0, static_cast<std::uint32_t>(wanted.width), 0, 0);
    allocateFrameBuffer();
    return true;
}

void setupGreyMode() {
    videoInterrupt(0x0013);
    for (std::uint32_t i = 0; i < 64; ++i) {
        videoInterrupt(0x1010, i, i << 8 | i, i << 8);  // BX register i, CH green, CL blue, DH red
    }
    presentFrame = presentGrey;
    allocateFrameBuffer();
}

}  // namespace

void (*presentFrame)() = presentNothing;

int chooseVideoMode() {
    restoreTextMode();
    pc::dosPrint("\n\n .Choose videomood:\n");
    pc::dosPrint(" .1. [320x200x32] (roxxx)\n");
    pc::dosPrint(" .2. [320x200x16] (rox)\n");
    pc::dosPrint(" .3. [640x400x32] (sux)\n");
    pc::dosPrint(" .4. [640x400x16] (/suxxx)\n");
    pc::dosPrint(" .5. [320x200x8 ] (oldskewl)\n");
    const std::uint8_t key = pc::dosReadKey();
    return key >= '1' && key <= '5' ? key - '0' : 0;
}

bool setupVideoMode(int choice) {
    readControllerInfo();
    if (choice >= 1 && choice <= 4) {
        return setupVbeMode(choice);
    }
    if (choice == 5) {
        setupGreyMode();
        return true;
    }
    return false;
}

int findVbeMode(int width, int height, int depth) {
    if (!gModeListValid) {
        return -1;
    }
    const std::uint8_t* info = blockPointer(gControllerBlock, kControllerInfoSize);
    std::uint32_t entry = readAt<std::uint32_t>(info, kVideoModePtr);
    for (;; entry += 2) {
        const auto mode = readAt<std::uint16_t>(pc::flatPointer(entry, 2), 0);
        if (mode == pc::kEndOfModeList) {
            return -1;
        }
        readModeInfo(mode);
        const ModeInfoBlock& m = gModeInformation;
        const int modeDepth = depth == 15 || depth == 16
                                  ? m.redMaskSize + m.greenMaskSize + m.blueMaskSize
                                  : m.bitsPerPixel;
        if (m.xResolution == width && m.yResolution == height &&
            static_cast<std::uint8_t>(modeDepth) == depth) {
            return mode;
        }
    }
}

void restoreTextMode() {
    videoInterrupt(0x0003);
}

void releaseVideoMemory() {
    if (!gBlocksAllocated) {
        return;
    }
    pc::dpmiFreeDosMemory(gModeBlock.selector);
    pc::dpmiFreeDosMemory(gControllerBlock.selector);
    gBlocksAllocated = false;
    gModeListValid = false;
}

}  // namespace intro
