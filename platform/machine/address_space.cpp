#include "platform/machine/address_space.h"

#include <cstdio>

#include "platform/machine/dos.h"
#include "platform/machine/fault.h"
#include "platform/machine/machine.h"
#include "platform/video/video_card.h"

namespace pc {

namespace {

constexpr std::uint64_t kAddressSpaceBytes = 1ull << 32;

// True when [address, address + length) lies inside [start, start + size).
bool within(std::uint64_t address, std::uint64_t length, std::uint64_t start, std::uint64_t size) {
    // The sums are 64-bit, so a range at the top of the space cannot wrap: FFFFFFFFh plus 2 is
    // 100000001h, not 1.
    return address >= start && address + length <= start + size;
}

}  // namespace

AddressSpace::AddressSpace(VideoCard& card) : card_(card), conventional_(kConventionalBytes, 0) {}

std::uint8_t* AddressSpace::find(std::uint32_t address, std::size_t length) {
    // A zero length is checked as one byte, so the address itself must still be mapped.
    const std::uint64_t span = length == 0 ? 1 : length;
    if (span > kAddressSpaceBytes) {
        return nullptr;
    }
    if (within(address, span, 0, kConventionalBytes)) {
        return conventional_.data() + address;
    }
    if (within(address, span, kWindowAddress, VideoCard::kBankBytes)) {
        // The offset is read at each lookup, so a pointer obtained earlier does not follow a later
        // change of the window's position.
        return card_.memory() + card_.windowOffset() + (address - kWindowAddress);
    }
    if (within(address, span, VideoRom::kAddress, VideoRom::kBytes)) {
        return card_.romBytes() + (address - VideoRom::kAddress);
    }
    for (const Mapping& mapping : mappings_) {
        if (within(address, span, mapping.linear, mapping.size)) {
            return card_.memory() + mapping.cardOffset + (address - mapping.linear);
        }
    }
    return nullptr;
}

std::uint8_t* AddressSpace::pointer(std::uint32_t address, std::size_t length) {
    std::uint8_t* host = find(address, length);
    if (host == nullptr) {
        char line[160];
        std::snprintf(line, sizeof line,
                      "general protection fault: the program touched unmapped memory at %08Xh "
                      "(%zu bytes)",
                      address, length);
        stopOnFault(line);
    }
    return host;
}

bool AddressSpace::mapPhysical(std::uint32_t physical, std::uint32_t size, std::uint32_t& linear) {
    if (size == 0 ||
        !within(physical, size, VideoCard::kLinearFrameBufferAddress, card_.memoryBytes())) {
        return false;
    }
    linear = physical;
    if (find(physical, size) == nullptr) {
        mappings_.push_back({physical, size, physical - VideoCard::kLinearFrameBufferAddress});
    }
    return true;
}

std::uint8_t* flatPointer(std::uint32_t address, std::size_t length) {
    return Machine::current().memory().pointer(address, length);
}

}  // namespace pc
