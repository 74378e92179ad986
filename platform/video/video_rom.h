// The video BIOS ROM at C0000h: what the VBE BIOS points its callers at (OEM strings and the mode
// list), so that the far pointers of the controller block are real addresses in the PC.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/video/card_profiles.h"

namespace pc {

struct VideoRom {
    static constexpr std::uint32_t kAddress = 0xC0000;
    static constexpr std::uint16_t kSegment = 0xC000;
    static constexpr std::uint32_t kBytes = 32 * 1024;

    std::vector<std::uint8_t> bytes;
    // Offsets within the ROM segment.
    std::uint16_t oemString = 0;
    std::uint16_t vendorName = 0;
    std::uint16_t productName = 0;
    std::uint16_t productRevision = 0;
    std::uint16_t modeList = 0;  // 16-bit mode numbers, FFFFh at the end
};

VideoRom buildVideoRom(const std::vector<GraphicsMode>& modes);

}  // namespace pc
