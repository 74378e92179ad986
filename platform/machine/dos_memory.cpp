/*
 * Records only the allocated blocks, sorted by segment, and works out the free space between them
 * whenever it is needed. An allocation takes the lowest gap that fits and inserts its block at
 * that gap's index, which keeps the order the next walk relies on; freeing just erases the entry.
 * Selectors are handed out separately, in rotation.
 */
#include "platform/machine/dos_memory.h"

#include <algorithm>

namespace pc {

std::vector<DosMemory::Gap> DosMemory::gaps() const {
    std::vector<Gap> gaps;
    std::uint32_t gapStart = kFirstFreeSegment;
    // The extra pass, with i equal to the block count, yields the tail gap up to kEndSegment. With
    // one block of 0x100 paragraphs at 0x1000, the only gap is 0x8F00 paragraphs at 0x1100, index
    // 1.
    for (std::size_t i = 0; i <= blocks_.size(); ++i) {
        const std::uint32_t gapEnd = i == blocks_.size() ? kEndSegment : blocks_[i].segment;
        if (gapEnd > gapStart) {
            gaps.push_back({gapStart, gapEnd - gapStart, i});
        }
        if (i < blocks_.size()) {
            gapStart = blocks_[i].segment + blocks_[i].paragraphs;
        }
    }
    return gaps;
}

std::optional<DosMemory::Block> DosMemory::allocate(std::uint32_t paragraphs) {
    if (paragraphs == 0) {
        return std::nullopt;
    }
    const std::vector<Gap> free = gaps();
    const auto fit = std::find_if(free.begin(), free.end(), [paragraphs](const Gap& g) {
        return g.paragraphs >= paragraphs;
    });
    if (fit == free.end()) {
        return std::nullopt;
    }
    // Drawn only once a gap is found, so a request that is too large uses up no selector.
    const std::optional<std::uint16_t> selector = unusedSelector();
    if (!selector) {
        return std::nullopt;
    }
    const Block block{static_cast<std::uint16_t>(fit->segment), *selector, paragraphs};
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(fit->blockIndex), block);
    return block;
}

bool DosMemory::free(std::uint16_t selector) {
    const auto found = std::find_if(blocks_.begin(), blocks_.end(),
                                    [selector](const Block& b) { return b.selector == selector; });
    if (found == blocks_.end()) {
        return false;
    }
    blocks_.erase(found);
    return true;
}

std::uint32_t DosMemory::largestFree() const {
    std::uint32_t largest = 0;
    for (const Gap& gap : gaps()) {
        largest = std::max(largest, gap.paragraphs);
    }
    return largest;
}

std::optional<std::uint16_t> DosMemory::unusedSelector() {
    constexpr int kSelectorCount = (0xFFFF - kFirstSelector) / kSelectorStep + 1;
    for (int tried = 0; tried < kSelectorCount; ++tried) {
        const std::uint16_t candidate = nextSelector_;
        // Moves on whether or not the candidate is in use, so a freed selector comes back only
        // when the rotation reaches it again; 0xFFFF wraps to 0x0107.
        nextSelector_ = static_cast<std::uint16_t>(
            candidate > 0xFFFF - kSelectorStep ? kFirstSelector : candidate + kSelectorStep);
        const bool inUse = std::any_of(blocks_.begin(), blocks_.end(), [candidate](const Block& b) {
            return b.selector == candidate;
        });
        if (!inUse) {
            return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace pc
