// The two information blocks of VBE 2.0 as they lie in memory: the BIOS fills them at the
// caller's ES:DI, and the programs read them back as their DOS code did, field by field. Far
// pointers are real-mode ones: offset in the low word, segment in the high word.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace pc {

static_assert(std::endian::native == std::endian::little,
              "the blocks are read and written as the little-endian PC lays them out");

// The statuses every VBE function returns in AX.
inline constexpr std::uint16_t kVbeSuccess = 0x004F;
inline constexpr std::uint16_t kVbeFailed = 0x014F;
inline constexpr std::uint16_t kVbeNotInHardware = 0x024F;
inline constexpr std::uint16_t kVbeNotInMode = 0x034F;
// VbeInfoBlock::vbeVersion of VBE 2.0, BCD.
inline constexpr std::uint16_t kVbeVersion2 = 0x0200;
// The entry that ends VbeInfoBlock's mode list.
inline constexpr std::uint16_t kEndOfModeList = 0xFFFF;
// Flags of 4F02h's mode number: use the linear frame buffer, keep the video memory.
inline constexpr std::uint16_t kVbeLinearFlag = 0x4000;
inline constexpr std::uint16_t kVbeKeepMemoryFlag = 0x8000;

#pragma pack(push, 1)

// 4F00h. The VBE 2.0 part (from oemSoftwareRev) is filled only when the caller put "VBE2" into
// the signature; the block is then 512 bytes long, else 256.
struct VbeInfoBlock {
    char vbeSignature[4];
    std::uint16_t vbeVersion;
    std::uint32_t oemStringPtr;
    std::uint32_t capabilities;  // bit 0 clear: the DAC is 6 bits wide
    std::uint32_t videoModePtr;  // 16-bit mode numbers, FFFFh at the end
    std::uint16_t totalMemory;   // in 64 KB units
    std::uint16_t oemSoftwareRev;
    std::uint32_t oemVendorNamePtr;
    std::uint32_t oemProductNamePtr;
    std::uint32_t oemProductRevPtr;
    std::uint8_t reserved[222];
    std::uint8_t oemData[256];
};

// 4F01h.
struct ModeInfoBlock {
    // Bit 0 supported, 1 extended information, 3 colour, 4 graphics, 7 linear frame buffer.
    std::uint16_t modeAttributes;
    std::uint8_t winAAttributes;  // bit 0 exists, 1 readable, 2 writeable
    std::uint8_t winBAttributes;
    std::uint16_t winGranularity;  // KB
    std::uint16_t winSize;         // KB
    std::uint16_t winASegment;
    std::uint16_t winBSegment;
    std::uint32_t winFuncPtr;
    std::uint16_t bytesPerScanLine;
    std::uint16_t xResolution;
    std::uint16_t yResolution;
    std::uint8_t xCharSize;
    std::uint8_t yCharSize;
    std::uint8_t numberOfPlanes;
    std::uint8_t bitsPerPixel;
    std::uint8_t numberOfBanks;
    std::uint8_t memoryModel;  // 4 packed pixel, 6 direct colour
    std::uint8_t bankSize;
    std::uint8_t numberOfImagePages;
    std::uint8_t reserved1;
    std::uint8_t redMaskSize;
    std::uint8_t redFieldPosition;
    std::uint8_t greenMaskSize;
    std::uint8_t greenFieldPosition;
    std::uint8_t blueMaskSize;
    std::uint8_t blueFieldPosition;
    std::uint8_t rsvdMaskSize;
    std::uint8_t rsvdFieldPosition;
    std::uint8_t directColorModeInfo;
    std::uint32_t physBasePtr;  // 0: no linear frame buffer
    std::uint32_t offScreenMemOffset;
    std::uint16_t offScreenMemSize;
    std::uint8_t reserved2[206];
};

#pragma pack(pop)

static_assert(sizeof(VbeInfoBlock) == 512);
static_assert(offsetof(VbeInfoBlock, vbeVersion) == 4);
static_assert(offsetof(VbeInfoBlock, oemStringPtr) == 6);
static_assert(offsetof(VbeInfoBlock, capabilities) == 10);
static_assert(offsetof(VbeInfoBlock, videoModePtr) == 14);
static_assert(offsetof(VbeInfoBlock, totalMemory) == 18);
static_assert(offsetof(VbeInfoBlock, oemSoftwareRev) == 20);
static_assert(offsetof(VbeInfoBlock, oemVendorNamePtr) == 22);
static_assert(offsetof(VbeInfoBlock, oemProductNamePtr) == 26);
static_assert(offsetof(VbeInfoBlock, oemProductRevPtr) == 30);
static_assert(offsetof(VbeInfoBlock, oemData) == 256);
// The part a VBE 1.x caller's 256-byte buffer holds.
inline constexpr std::size_t kVbeInfoBlockVbe1Bytes = offsetof(VbeInfoBlock, oemData);

static_assert(sizeof(ModeInfoBlock) == 256);
static_assert(offsetof(ModeInfoBlock, winAAttributes) == 2);
static_assert(offsetof(ModeInfoBlock, winGranularity) == 4);
static_assert(offsetof(ModeInfoBlock, winSize) == 6);
static_assert(offsetof(ModeInfoBlock, winASegment) == 8);
static_assert(offsetof(ModeInfoBlock, bytesPerScanLine) == 16);
static_assert(offsetof(ModeInfoBlock, xResolution) == 18);
static_assert(offsetof(ModeInfoBlock, yResolution) == 20);
static_assert(offsetof(ModeInfoBlock, xCharSize) == 22);
static_assert(offsetof(ModeInfoBlock, numberOfPlanes) == 24);
static_assert(offsetof(ModeInfoBlock, bitsPerPixel) == 25);
static_assert(offsetof(ModeInfoBlock, memoryModel) == 27);
static_assert(offsetof(ModeInfoBlock, numberOfImagePages) == 29);
static_assert(offsetof(ModeInfoBlock, redMaskSize) == 31);
static_assert(offsetof(ModeInfoBlock, redFieldPosition) == 32);
static_assert(offsetof(ModeInfoBlock, greenMaskSize) == 33);
static_assert(offsetof(ModeInfoBlock, greenFieldPosition) == 34);
static_assert(offsetof(ModeInfoBlock, blueMaskSize) == 35);
static_assert(offsetof(ModeInfoBlock, blueFieldPosition) == 36);
static_assert(offsetof(ModeInfoBlock, rsvdMaskSize) == 37);
static_assert(offsetof(ModeInfoBlock, physBasePtr) == 40);

}  // namespace pc
