#include "platform/video/card_profiles.h"

#include <span>

namespace pc {

namespace {

// The channel layouts as the common cards of the time report them: blue lowest, red highest.
ColorLayout layoutFor(int bitsPerPixel) {
    switch (bitsPerPixel) {
        case 15:
            return {5, 10, 5, 5, 5, 0, 1, 15};
        case 16:
            return {5, 11, 6, 5, 5, 0, 0, 0};
        case 24:
            return {8, 16, 8, 8, 8, 0, 0, 0};
        case 32:
            return {8, 16, 8, 8, 8, 0, 8, 24};
        default:
            return {};  // packed pixel: colours come from the DAC
    }
}

struct ModeEntry {
    std::uint16_t number;
    int width, height, bitsPerPixel;
};

// Grouped by resolution, depths ascending, so that a first-match search must step over the 5:5:5
// mode to find 5:6:5 and over the 24-bit mode (same masks) to find 32 bits. Standard VESA
// numbers where VESA defines one; 120h-126h are this card's own.
constexpr ModeEntry kFullModeList[] = {
    {0x120, 320, 200, 8},  {0x10D, 320, 200, 15}, {0x10E, 320, 200, 16}, {0x10F, 320, 200, 24},
    {0x121, 320, 200, 32}, {0x100, 640, 400, 8},  {0x122, 640, 400, 15}, {0x123, 640, 400, 16},
    {0x124, 640, 400, 24}, {0x125, 640, 400, 32}, {0x101, 640, 480, 8},  {0x110, 640, 480, 15},
    {0x111, 640, 480, 16}, {0x112, 640, 480, 24}, {0x126, 640, 480, 32},
};
constexpr ModeEntry kHighResolutionModes[] = {
    {0x127, 960, 600, 32},
    {0x128, 1280, 800, 32},
    {0x129, 1600, 1000, 32},
    {0x12A, 1920, 1200, 32},
};

int deepestDepth(CardProfile profile) {
    switch (profile) {
        case CardProfile::vbeNo32:
            return 24;
        case CardProfile::vbe16:
            return 16;
        case CardProfile::vbe555:
            return 15;
        case CardProfile::vga:
        case CardProfile::vbeEmpty:
            return 0;
        default:
            return 32;
    }
}

}  // namespace

GraphicsMode vgaMode13() {
    return {0x13, 320, 200, 8, {}, false};
}

bool profileHasVbe(CardProfile profile) {
    return profile != CardProfile::vga;
}

std::vector<GraphicsMode> profileModes(CardProfile profile, bool highResolution) {
    const int maxDepth = deepestDepth(profile);
    const bool linear = profile != CardProfile::vbeNoLfb;
    std::vector<GraphicsMode> modes;
    const auto offer = [&](std::span<const ModeEntry> entries) {
        for (const ModeEntry& entry : entries) {
            if (entry.bitsPerPixel <= maxDepth) {
                modes.push_back({entry.number, entry.width, entry.height, entry.bitsPerPixel,
                                 layoutFor(entry.bitsPerPixel), linear});
            }
        }
    };
    offer(kFullModeList);
    if (highResolution) {
        offer(kHighResolutionModes);
    }
    return modes;
}

}  // namespace pc
