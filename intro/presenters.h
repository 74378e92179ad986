// The presenters installed by setupVideoMode. Each takes the whole FrameBuffer to the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace intro {

// The 320 x 200 32-bit mode: the FrameBuffer copied as it is, 64 KB bank after 64 KB bank.
void presentBankedCopy();
// VGA mode 13h with DAC registers 0 to 63 set to greys: (blue + green + red) >> 4 per pixel.
void presentGrey();

// How a direct-colour mode stores a pixel.
struct PixelLayout {
    int bytesPerPixel = 4;
    int redPosition = 16;
    int redSize = 8;
    int greenPosition = 8;
    int greenSize = 8;
    int bluePosition = 0;
    int blueSize = 8;
};
// The other direct-colour modes: every FrameBuffer pixel converted to `layout` and repeated
// `scale` x `scale` times (2 fills 640 x 400), lines of 320 x scale pixels, through the banks.
void prepareConvertedPresenter(const PixelLayout& layout, int scale);
void presentConverted();

// Writes `bytes` to video memory from its start through window A (64 KB banks at A0000h).
void copyThroughWindow(std::span<const std::byte> bytes);

}  // namespace intro
