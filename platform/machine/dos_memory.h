// DOS memory blocks in conventional memory (DPMI 0100h/0101h), counted in 16-byte paragraphs.
// First fit from the lowest free paragraph; freeing a block gives its paragraphs back to the gap
// around it, so neighbouring free space merges by itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace pc {

class DosMemory {
  public:
    // DOS, the extender and the program's own real-mode stub sit below this paragraph; the
    // video window starts at A000h.
    static constexpr std::uint32_t kFirstFreeSegment = 0x1000;
    static constexpr std::uint32_t kEndSegment = 0xA000;

    struct Block {
        std::uint16_t segment = 0;
        std::uint16_t selector = 0;
        std::uint32_t paragraphs = 0;
    };

    // Nothing when no gap is large enough (or `paragraphs` is 0, or no selector is left).
    std::optional<Block> allocate(std::uint32_t paragraphs);
    bool free(std::uint16_t selector);

    // The largest block allocate could return now, in paragraphs.
    std::uint32_t largestFree() const;

  private:
    struct Gap {
        std::uint32_t segment = 0;
        std::uint32_t paragraphs = 0;
        std::size_t blockIndex = 0;  // where a block placed in this gap goes in blocks_
    };
    std::vector<Gap> gaps() const;
    std::optional<std::uint16_t> unusedSelector();

    std::vector<Block> blocks_;  // sorted by segment
    std::uint16_t nextSelector_ = kFirstSelector;

    // Local descriptor table selectors with privilege level 3, as a DPMI host hands them out.
    static constexpr std::uint16_t kFirstSelector = 0x0107;
    static constexpr std::uint16_t kSelectorStep = 8;
};

}  // namespace pc
