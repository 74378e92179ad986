// The VESA BIOS Extensions 2.0 of the card. Every function returns its status in AX:
// 004Fh success, 014Fh failed, 024Fh not possible with this hardware, 034Fh not valid in the
// current video mode. On a card without VBE, interrupt 10h leaves AX as it was.
#include <algorithm>
#include <cstring>

#include "address_space.h"
#include "video_bios.h"
#include "video_card.h"

namespace pc {

namespace {

constexpr std::uint16_t kVbeSuccess = 0x004F;
constexpr std::uint16_t kVbeFailed = 0x014F;
constexpr std::uint16_t kVbeNotInHardware = 0x024F;
constexpr std::uint16_t kVbeNotInMode = 0x034F;

constexpr std::uint16_t kVbeVersion = 0x0200;
constexpr std::uint16_t kWindowSegment = 0xA000;
constexpr std::uint16_t kBankKilobytes = VideoCard::kBankBytes / 1024;
constexpr std::uint16_t kModeNumberMask = 0x3FFF;  // bits 14 and 15 are flags of 4F02h
constexpr std::uint16_t kLinearFlag = 0x4000;
constexpr std::uint16_t kKeepMemoryFlag = 0x8000;

void put16(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::uint8_t* at, std::uint32_t value) {
    put16(at, value);
    put16(at + 2, value >> 16);
}

// A real-mode far pointer into the ROM: offset in the low word, segment in the high word.
void putRomPointer(std::uint8_t* at, std::uint16_t offset) {
    put16(at, offset);
    put16(at + 2, VideoRom::kSegment);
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

// 4F00h return controller information into ES:DI. VbeInfoBlock:
//    0  VbeSignature "VESA"        4  VbeVersion (0200h)       6  OemStringPtr (far)
//   10  Capabilities (0: 6-bit DAC) 14 VideoModePtr (far)      18  TotalMemory (64 KB units)
//   VBE 2.0 part, written only when the caller put "VBE2" at the start (512-byte block):
//   20  OemSoftwareRev  22 OemVendorNamePtr  26 OemProductNamePtr  30 OemProductRevPtr
//   34  reserved (222)  256 OemData (256)
void VideoBios::controllerInformation(BiosRegisters& registers) {
    const bool vbe2 = std::memcmp(memory_.pointer(registers.buffer, 4), "VBE2", 4) == 0;
    const std::size_t size = vbe2 ? 512 : 256;
    std::uint8_t* block = memory_.pointer(registers.buffer, size);
    const VideoRom& rom = card_.rom();
    std::memset(block, 0, size);
    std::memcpy(block, "VESA", 4);
    put16(block + 4, kVbeVersion);
    putRomPointer(block + 6, rom.oemString);
    put32(block + 10, 0);
    putRomPointer(block + 14, rom.modeList);
    put16(block + 18, VideoCard::kMemoryBytes / VideoCard::kBankBytes);
    if (vbe2) {
        put16(block + 20, 0x0100);
        putRomPointer(block + 22, rom.vendorName);
        putRomPointer(block + 26, rom.productName);
        putRomPointer(block + 30, rom.productRevision);
    }
    registers.setAx(kVbeSuccess);
}

// 4F01h return mode information for mode CX into ES:DI. ModeInfoBlock (256 bytes):
//    0 ModeAttributes (bit 0 supported, 1 extended information, 3 colour, 4 graphics,
//      7 linear frame buffer)   2 WinAAttributes   3 WinBAttributes   4 WinGranularity (KB)
//    6 WinSize (KB)   8 WinASegment   10 WinBSegment   12 WinFuncPtr   16 BytesPerScanLine
//   18 XResolution   20 YResolution   22 XCharSize   23 YCharSize   24 NumberOfPlanes
//   25 BitsPerPixel   26 NumberOfBanks   27 MemoryModel (4 packed pixel, 6 direct colour)
//   28 BankSize   29 NumberOfImagePages   30 reserved (1)
//   31 RedMaskSize 32 RedFieldPosition 33 GreenMaskSize 34 GreenFieldPosition
//   35 BlueMaskSize 36 BlueFieldPosition 37 RsvdMaskSize 38 RsvdFieldPosition
//   39 DirectColorModeInfo   40 PhysBasePtr (0: no linear frame buffer)
//   44 OffScreenMemOffset   48 OffScreenMemSize   50 reserved
void VideoBios::modeInformation(BiosRegisters& registers) {
    const GraphicsMode* mode = card_.findMode(registers.cx() & kModeNumberMask);
    if (mode == nullptr) {
        registers.setAx(kVbeFailed);
        return;
    }
    std::uint8_t* block = memory_.pointer(registers.buffer, 256);
    std::memset(block, 0, 256);
    const std::uint32_t bytesPerLine =
        static_cast<std::uint32_t>(mode->width * mode->bytesPerPixel());
    const std::uint32_t pageBytes = bytesPerLine * static_cast<std::uint32_t>(mode->height);
    const std::uint32_t pages = VideoCard::kMemoryBytes / pageBytes;
    put16(block + 0, 0x1B | (mode->hasLinearFrameBuffer ? 0x80 : 0x00));
    block[2] = 0x07;  // window A exists, readable, writeable
    put16(block + 4, kBankKilobytes);
    put16(block + 6, kBankKilobytes);
    put16(block + 8, kWindowSegment);
    put16(block + 16, bytesPerLine);
    put16(block + 18, static_cast<std::uint32_t>(mode->width));
    put16(block + 20, static_cast<std::uint32_t>(mode->height));
    block[22] = 8;
    block[23] = mode->height >= 400 ? 16 : 8;
    block[24] = 1;
    block[25] = static_cast<std::uint8_t>(mode->bitsPerPixel);
    block[26] = 1;
    block[27] = mode->packedPixel() ? 4 : 6;
    block[29] = static_cast<std::uint8_t>(pages > 256 ? 255 : pages - 1);
    block[30] = 1;
    const ColourLayout& layout = mode->layout;
    const std::uint8_t fields[8] = {
        layout.redSize,  layout.redPosition,  layout.greenSize,    layout.greenPosition,
        layout.blueSize, layout.bluePosition, layout.reservedSize, layout.reservedPosition};
    std::memcpy(block + 31, fields, sizeof fields);
    put32(block + 40, mode->hasLinearFrameBuffer ? VideoCard::kLinearFrameBufferAddress : 0);
    registers.setAx(kVbeSuccess);
}

// 4F02h set VBE mode BX: bits 0-13 mode number, bit 14 use the linear frame buffer, bit 15 keep
// video memory. Numbers below 100h are the VGA modes of AH = 00h.
void VideoBios::setVbeMode(BiosRegisters& registers) {
    const std::uint16_t number = registers.bx() & kModeNumberMask;
    const bool linear = (registers.bx() & kLinearFlag) != 0;
    const bool clear = (registers.bx() & kKeepMemoryFlag) == 0;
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
                VideoCard::kMemoryBytes / static_cast<std::uint32_t>(card_.mode().height);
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
    registers.setDx(static_cast<std::uint16_t>(std::min(VideoCard::kMemoryBytes / bytes, 0xFFFFu)));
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
