// The flat 32-bit address space a DOS extender gives a program, and what backs each range:
//
//   00000h-9FFFFh   conventional memory (a host array; DOS memory blocks are carved from it)
//   A0000h-AFFFFh   the VGA window: 64 KB of video memory starting at bank x 64 KB
//   C0000h-C7FFFh   the video BIOS ROM (OEM strings, VBE mode list)
//   mapped ranges   the linear frame buffer, once DPMI 0800h has mapped its physical range
//
// Everything else is unmapped: touching it is a general protection fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/video/video_bios.h"

namespace pc {

class VideoCard;

class AddressSpace final : public BiosMemory {
  public:
    static constexpr std::uint32_t kConventionalBytes = 0xA0000;
    static constexpr std::uint32_t kWindowAddress = 0xA0000;

    explicit AddressSpace(VideoCard& card);

    // The host pointer behind [address, address + length); null when any byte of it is
    // unmapped or the range crosses the end of a region.
    std::uint8_t* find(std::uint32_t address, std::size_t length);
    // As find, but an unmapped range stops the program with a general protection fault.
    std::uint8_t* pointer(std::uint32_t address, std::size_t length) override;

    // DPMI 0800h: makes [physical, physical + size) reachable; only the card's linear frame
    // buffer is on this bus. The linear address equals the physical one.
    bool mapPhysical(std::uint32_t physical, std::uint32_t size, std::uint32_t& linear);

  private:
    struct Mapping {
        std::uint32_t linear = 0;
        std::uint32_t size = 0;
        std::uint32_t cardOffset = 0;
    };

    VideoCard& card_;
    std::vector<std::uint8_t> conventional_;
    std::vector<Mapping> mappings_;
};

}  // namespace pc
