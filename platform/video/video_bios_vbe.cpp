// The VESA BIOS Extensions 2.0 of the card. Every function returns its status in AX:
// 004Fh success, 014Fh failed, 024Fh not possible with this hardware, 034Fh not valid in the
// current video mode. On a card without VBE, interrupt 10h leaves AX as it was.
#include <algorithm>
#include <cstring>

#include "platform/video/vbe_blocks.h"
#include "platform/video/video_bios.h"
#include "platform/video/video_card.h"

namespace pc {

namespace {

constexpr std::uint16_t kWindowSegment = 0xA000;
constexpr std::uint16_t kBankKilobytes = VideoCard::kBankBytes / 1024;
constexpr std::uint16_t kModeNumberMask = 0x3FFF;  // bits 14 and 15 are flags of 4F02h

// A real-mode far pointer into the ROM.
std::uint32_t romPointer(std::uint16_t offset) {
    return std::uint32_t{VideoRom::kSegment} << 16 | offset;
}

}  // namespace

void VideoBios::vbe(BiosRegisters& registers) {
    switch (registers.al()) {
        case 0x00:
            controllerInformation(registers);
            break;
        case 0x01:
            modeInformation(registers);
            break;
        case 0x02:
            setVbeMode(registers);
            break;
        case 0x05:
            windowControl(registers);
            break;
        case 0x06:
            scanLineLength(registers);
            break;
        case 0x07:
            displayStart(registers);
            break;
        default:
            registers.setAx(kVbeFailed);
            break;
    }
}

// 4F00h return controller information into ES:DI: a VbeInfoBlock, its VBE 2.0 part only for
// a caller that asked for it with "VBE2".
void VideoBios::controllerInformation(BiosRegisters& registers) {
    const bool vbe2 = std::memcmp(memory_.pointer(registers.buffer, 4), "VBE2", 4) == 0;
    const VideoRom& rom = card_.rom();
    VbeInfoBlock block{};
    std::memcpy(block.vbeSignature, "VESA", 4);
    block.vbeVersion = kVbeVersion2;
    block.oemStringPtr = romPointer(rom.oemString);
    block.capabilities = 0;
    block.videoModePtr = romPointer(rom.modeList);
    block.totalMemory = card_.memoryBytes() / VideoCard::kBankBytes;
    if (vbe2) {
        block.oemSoftwareRev = 0x0100;
        block.oemVendorNamePtr = romPointer(rom.vendorName);
        block.oemProductNamePtr = romPointer(rom.productName);
        block.oemProductRevPtr = romPointer(rom.productRevision);
    }
    const std::size_t size = vbe2 ? sizeof block : kVbeInfoBlockVbe1Bytes;
    std::memcpy(memory_.pointer(registers.buffer, size), &block, size);
    registers.setAx(kVbeSuccess);
}

// 4F01h return mode information for mode CX into ES:DI: a ModeInfoBlock.
void VideoBios::modeInformation(BiosRegisters& registers) {
    const GraphicsMode* mode = card_.findMode(registers.cx() & kModeNumberMask);
    if (mode == nullptr) {
        registers.setAx(kVbeFailed);
        return;
    }
    const std::uint32_t bytesPerLine =
        static_cast<std::uint32_t>(mode->width * mode->bytesPerPixel());
    const std::uint32_t pageBytes = bytesPerLine * static_cast<std::uint32_t>(mode->height);
    const std::uint32_t pages = card_.memoryBytes() / pageBytes;
    const ColorLayout& layout = mode->layout;
    ModeInfoBlock block{};
    block.modeAttributes = 0x1B | (mode->hasLinearFrameBuffer ? 0x80 : 0x00);
    block.winAAttributes = 0x07;  // exists, readable, writeable
    block.winGranularity = kBankKilobytes;
    block.winSize = kBankKilobytes;
    block.winASegment = kWindowSegment;
    block.bytesPerScanLine = static_cast<std::uint16_t>(bytesPerLine);
    block.xResolution = static_cast<std::uint16_t>(mode->width);
    block.yResolution = static_cast<std::uint16_t>(mode->height);
    block.xCharSize = 8;
    block.yCharSize = mode->height >= 400 ? 16 : 8;
    block.numberOfPlanes = 1;
    block.bitsPerPixel = static_cast<std::uint8_t>(mode->bitsPerPixel);
    block.numberOfBanks = 1;
    block.memoryModel = mode->packedPixel() ? 4 : 6;
    block.numberOfImagePages = static_cast<std::uint8_t>(pages > 256 ? 255 : pages - 1);
    block.reserved1 = 1;
    block.redMaskSize = layout.redSize;
    block.redFieldPosition = layout.redPosition;
    block.greenMaskSize = layout.greenSize;
    block.greenFieldPosition = layout.greenPosition;
    block.blueMaskSize = layout.blueSize;
    block.blueFieldPosition = layout.bluePosition;
    block.rsvdMaskSize = layout.reservedSize;
    block.rsvdFieldPosition = layout.reservedPosition;
    block.physBasePtr = mode->hasLinearFrameBuffer ? VideoCard::kLinearFrameBufferAddress : 0;
    std::memcpy(memory_.pointer(registers.buffer, sizeof block), &block, sizeof block);
    registers.setAx(kVbeSuccess);
}

// 4F02h set VBE mode BX: bits 0-13 mode number, bit 14 use the linear frame buffer, bit 15 keep
// video memory. Numbers below 100h are the VGA modes of AH = 00h.
void VideoBios::setVbeMode(BiosRegisters& registers) {
    const std::uint16_t number = registers.bx() & kModeNumberMask;
    const bool linear = (registers.bx() & kVbeLinearFlag) != 0;
    const bool clear = (registers.bx() & kVbeKeepMemoryFlag) == 0;
    if (number < 0x100) {
        if (linear || (number != 0x03 && number != 0x13)) {
            registers.setAx(kVbeFailed);
            return;
        }
        BiosRegisters vga{(clear ? 0x00u : 0x80u) | number, 0, 0, 0, 0};
        setVgaMode(vga);
        registers.setAx(kVbeSuccess);
        return;
    }
    const GraphicsMode* mode = card_.findMode(number);
    if (mode == nullptr || (linear && !mode->hasLinearFrameBuffer)) {
        registers.setAx(kVbeFailed);
        return;
    }
    card_.setVbeMode(*mode, linear, clear);
    registers.setAx(kVbeSuccess);
}

// 4F05h window control: BH = 0 set, 1 get; BL = window (only A exists); DX = position in
// units of the 64 KB granularity.
void VideoBios::windowControl(BiosRegisters& registers) {
    if (card_.display() != VideoCard::Display::vbe) {
        registers.setAx(kVbeNotInMode);
        return;
    }
    if (registers.bl() != 0 || registers.bh() > 1) {
        registers.setAx(kVbeFailed);
        return;
    }
    if (registers.bh() == 1) {
        registers.setDx(static_cast<std::uint16_t>(card_.bank()));
    } else if (!card_.setBank(registers.dx())) {
        registers.setAx(kVbeFailed);
        return;
    }
    registers.setAx(kVbeSuccess);
}

// 4F06h logical scan line length: BL = 0 set CX pixels, 1 get, 2 set CX bytes, 3 get maximum.
// Returns BX bytes per line, CX pixels per line, DX the number of such lines in video memory.
void VideoBios::scanLineLength(BiosRegisters& registers) {
    if (card_.display() != VideoCard::Display::vbe) {
        registers.setAx(kVbeNotInMode);
        return;
    }
    const std::uint32_t bytesPerPixel = static_cast<std::uint32_t>(card_.mode().bytesPerPixel());
    std::uint32_t bytes = card_.bytesPerScanLine();
    switch (registers.bl()) {
        case 0x00:
        case 0x02: {
            const std::uint32_t wanted =
                registers.bl() == 0x00 ? registers.cx() * bytesPerPixel : registers.cx();
            if (!card_.setBytesPerScanLine(wanted)) {
                registers.setAx(kVbeNotInHardware);
                return;
            }
            bytes = card_.bytesPerScanLine();
            break;
        }
        case 0x01:
            break;
        case 0x03: {
            const std::uint32_t fitting =
                card_.memoryBytes() / static_cast<std::uint32_t>(card_.mode().height);
            bytes =
                std::min(VideoCard::kMaxBytesPerScanLine, fitting) / bytesPerPixel * bytesPerPixel;
            break;
        }
        default:
            registers.setAx(kVbeFailed);
            return;
    }
    registers.setBx(static_cast<std::uint16_t>(bytes));
    registers.setCx(static_cast<std::uint16_t>(bytes / bytesPerPixel));
    registers.setDx(static_cast<std::uint16_t>(std::min(card_.memoryBytes() / bytes, 0xFFFFu)));
    registers.setAx(kVbeSuccess);
}

// 4F07h display start: BL = 00h set (80h: at the vertical retrace, the same here, the picture
// is taken whole at each frame) with CX first pixel, DX first line; BL = 01h get (BH = 0).
void VideoBios::displayStart(BiosRegisters& registers) {
    if (card_.display() != VideoCard::Display::vbe) {
        registers.setAx(kVbeNotInMode);
        return;
    }
    switch (registers.bl()) {
        case 0x00:
        case 0x80:
            card_.setDisplayStart(registers.cx(), registers.dx());
            break;
        case 0x01:
            registers.setBx(0);
            registers.setCx(static_cast<std::uint16_t>(card_.displayStartPixel()));
            registers.setDx(static_cast<std::uint16_t>(card_.displayStartLine()));
            break;
        default:
            registers.setAx(kVbeFailed);
            return;
    }
    registers.setAx(kVbeSuccess);
}

}  // namespace pc
