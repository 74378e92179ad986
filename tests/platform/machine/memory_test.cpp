// Conventional memory through DPMI 0100h/0101h, and what the address space lets a program touch.
#include <gtest/gtest.h>

#include <ostream>

#include <set>
#include <vector>

#include "platform/machine/address_space.h"
#include "platform/machine/dos_memory.h"
#include "platform/machine/fault.h"
#include "tests/support/test_dos_calls.h"
#include "tests/support/test_machine.h"

namespace pc {
namespace {

// Counted in paragraphs of 16 bytes, like every size passed to the allocator here.
constexpr std::uint16_t kAllFree = DosMemory::kEndSegment - DosMemory::kFirstFreeSegment;

TEST(DosMemoryBlocks, AllocateFreeAndReuseFirstFit) {
    test_support::TestMachine pc;
    DosMemoryBlock a, b, c;
    ASSERT_TRUE(dpmiAllocateDosMemory(32, a));
    ASSERT_TRUE(dpmiAllocateDosMemory(16, b));
    ASSERT_TRUE(dpmiAllocateDosMemory(32, c));
    // Blocks lie back to back, with no paragraph spent on a header between them.
    EXPECT_EQ(b.segment, a.segment + 32);
    EXPECT_EQ(c.segment, b.segment + 16);
    EXPECT_EQ(std::set<std::uint16_t>({a.selector, b.selector, c.selector}).size(), 3u);

    // The block is memory the program can use at segment x 16.
    flatPointer(b.segment * 16u, 256)[255] = 0x5A;

    ASSERT_TRUE(dpmiFreeDosMemory(b.selector));
    EXPECT_FALSE(dpmiFreeDosMemory(b.selector)) << "freed twice";
    DosMemoryBlock big, small;
    // The hole left by b has 16 paragraphs, one too few, so this block goes behind c, which is 32
    // long. The hole stays free for the next request.
    ASSERT_TRUE(dpmiAllocateDosMemory(17, big));
    EXPECT_EQ(big.segment, c.segment + 32) << "a 17-paragraph block does not fit the hole";
    ASSERT_TRUE(dpmiAllocateDosMemory(16, small));
    EXPECT_EQ(small.segment, b.segment) << "first fit reuses the hole";
}

TEST(DosMemoryBlocks, FreedNeighboursMergeIntoOneBlock) {
    test_support::TestMachine pc;
    std::vector<DosMemoryBlock> blocks(3);
    for (DosMemoryBlock& block : blocks) {
        ASSERT_TRUE(dpmiAllocateDosMemory(100, block));
    }
    // Separates the three blocks from the free memory behind them, so the hole they leave is
    // exactly 300 paragraphs.
    DosMemoryBlock fence;
    ASSERT_TRUE(dpmiAllocateDosMemory(1, fence));
    // Frees the outer blocks first, so that freeing the middle one has to join with a neighbour on
    // both sides.
    for (int i : {0, 2, 1}) {
        ASSERT_TRUE(dpmiFreeDosMemory(blocks[i].selector));
    }
    DosMemoryBlock merged;
    ASSERT_TRUE(dpmiAllocateDosMemory(300, merged));
    // Had any of the three stayed separate, 300 paragraphs would only fit behind the fence, at a
    // higher segment.
    EXPECT_EQ(merged.segment, blocks[0].segment);
}

TEST(DosMemoryBlocks, ExhaustionFailsAndFreeingRecovers) {
    test_support::TestMachine pc;
    DosMemoryBlock all, more;
    // The refusal must take nothing, since the next request needs every paragraph.
    EXPECT_FALSE(dpmiAllocateDosMemory(kAllFree + 1, all));
    ASSERT_TRUE(dpmiAllocateDosMemory(kAllFree, all));
    EXPECT_FALSE(dpmiAllocateDosMemory(1, more));
    EXPECT_FALSE(dpmiAllocateDosMemory(0, more)) << "an empty block is no block";
    EXPECT_FALSE(dpmiFreeDosMemory(0x1234)) << "unknown selector";
    ASSERT_TRUE(dpmiFreeDosMemory(all.selector));
    EXPECT_TRUE(dpmiAllocateDosMemory(kAllFree, more));
}

TEST(DosMemoryBlocks, ManySmallBlocksUntilFullEachWithItsOwnSelector) {
    // Works on the allocator directly, without a machine, until allocate() returns nothing.
    DosMemory memory;
    std::set<std::uint16_t> selectors;
    while (const auto block = memory.allocate(1)) {
        // insert() reports false for a selector already handed out.
        EXPECT_TRUE(selectors.insert(block->selector).second);
    }
    // Selectors 0107h to FFFFh in steps of 8: memory is left, selectors are not.
    EXPECT_EQ(selectors.size(), 8160u);
    // (FFFFh - 0107h) / 8 + 1 = 8160 selectors with one paragraph each; what is left is still a
    // single free piece.
    EXPECT_EQ(memory.largestFree(), kAllFree - 8160u);
}

// The regions of the address space: what is mapped, and the fault for what is not.
struct AddressCase {
    const char* name;
    std::uint32_t address;
    // The whole range must lie in one region: the two bytes from 9FFFFh are refused although each
    // is mapped, one as conventional memory and one in the window.
    std::size_t length;
    bool mapped;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name instead of the
// struct's raw bytes.
void PrintTo(const AddressCase& c, std::ostream* os) {
    *os << c.name;
}

class AddressRegions : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressRegions, MappedOrNot) {
    test_support::TestMachine pc;
    // find() answers null for an unmapped range, where flatPointer() ends the process with a
    // fault.
    EXPECT_EQ(pc.memory().find(GetParam().address, GetParam().length) != nullptr,
              GetParam().mapped);
}

// The last case guards against wrapping: FFFFFFFFh + 2 is 1 in 32 bits, so an end computed that
// way would look like low memory.
INSTANTIATE_TEST_SUITE_P(Regions, AddressRegions,
                         ::testing::Values(AddressCase{"conventional", 0x00000, 0xA0000, true},
                                           AddressCase{"acrossIntoWindow", 0x9FFFF, 2, false},
                                           AddressCase{"window", 0xA0000, 0x10000, true},
                                           AddressCase{"noTextBuffer", 0xB8000, 1, false},
                                           AddressCase{"videoRom", 0xC0000, 0x8000, true},
                                           AddressCase{"aboveVideoRom", 0xC8000, 1, false},
                                           AddressCase{"frameBufferUnmapped", 0xE0000000, 1, false},
                                           AddressCase{"around4GB", 0xFFFFFFFF, 2, false}),
                         caseName<AddressCase>);

TEST(AddressRegions, UnmappedAccessIsAGeneralProtectionFault) {
    test_support::TestMachine pc;
    // The statement runs in a child process, so its exit does not end the test run; the pattern is
    // matched against the child's stderr.
    EXPECT_EXIT(flatPointer(0x00200000, 16), ::testing::ExitedWithCode(kMachineFaultStatus),
                "general protection fault: .* 00200000h \\(16 bytes\\)");
}

TEST(AddressRegions, MappingReachesTheFrameBufferOnlyWhereTheCardIs) {
    test_support::TestMachine pc;
    std::uint32_t linear = 0;
    // The range starts at the card's first byte but is 5 MB long, and one that only partly fits is
    // refused whole.
    EXPECT_FALSE(dpmiMapPhysicalAddress(0xE0000000, 5 * 1024 * 1024, linear)) << "past 4 MB";
    // Maps 1000h bytes from 1 MB into the card, so E0100FFFh is the last byte that can be reached
    // and E0101000h the first that cannot.
    ASSERT_TRUE(dpmiMapPhysicalAddress(0xE0100000, 0x1000, linear));
    EXPECT_EQ(linear, 0xE0100000u);
    EXPECT_NE(pc.memory().find(0xE0100FFF, 1), nullptr);
    EXPECT_EQ(pc.memory().find(0xE0101000, 1), nullptr) << "only the range mapped";
}

}  // namespace
}  // namespace pc
