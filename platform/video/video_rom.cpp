/*
 * Lays out the ROM image: a header, zero-terminated strings from 100h, then the mode list. The
 * offset of each piece is recorded as it is placed, for the BIOS to combine with the ROM segment
 * into far pointers.
 */
#include "platform/video/video_rom.h"

#include <string_view>

namespace pc {

namespace {

// Moves the caller's position past the terminating zero, so successive calls pack strings back to
// back.
std::uint16_t append(std::vector<std::uint8_t>& rom, std::size_t& at, std::string_view text) {
    const auto start = static_cast<std::uint16_t>(at);
    for (char c : text) {
        rom[at++] = static_cast<std::uint8_t>(c);
    }
    rom[at++] = 0;
    return start;
}

}  // namespace

VideoRom buildVideoRom(const std::vector<GraphicsMode>& modes) {
    VideoRom rom;
    rom.bytes.assign(VideoRom::kBytes, 0);
    // Option ROM header: signature 55h AAh and the size in 512-byte blocks.
    rom.bytes[0] = 0x55;
    rom.bytes[1] = 0xAA;
    rom.bytes[2] = VideoRom::kBytes / 512;
    std::size_t at = 0x100;
    rom.oemString = append(rom.bytes, at, "Virtual PC VBE 2.0 video BIOS");
    rom.vendorName = append(rom.bytes, at, "Virtual PC");
    rom.productName = append(rom.bytes, at, "Virtual graphics card");
    rom.productRevision = append(rom.bytes, at, "1.0");
    // Rounds up to an even offset for the 16-bit entries: the strings end at 143h, so the list
    // starts at 144h.
    at = (at + 1) & ~std::size_t{1};
    rom.modeList = static_cast<std::uint16_t>(at);
    for (const GraphicsMode& mode : modes) {
        rom.bytes[at++] = static_cast<std::uint8_t>(mode.number);
        rom.bytes[at++] = static_cast<std::uint8_t>(mode.number >> 8);
    }
    rom.bytes[at++] = 0xFF;
    rom.bytes[at++] = 0xFF;
    return rom;
}

}  // namespace pc
