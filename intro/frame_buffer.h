// The FrameBuffer: the 320 x 200 picture every phase draws into and the presenter puts on the
// screen. Pixels are 32 bits, rows top to bottom with nothing between them; byte 0 blue, byte 1
// green, byte 2 red, byte 3 no colour (so a pixel is the value 00RRGGBBh on this little-endian
// machine).
#pragma once

#include <bit>
#include <cstdint>
#include <span>

namespace intro {

static_assert(std::endian::native == std::endian::little,
              "the presenters copy pixels to video memory byte for byte");

using Pixel = std::uint32_t;

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kScreenPixels = kScreenWidth * kScreenHeight;

// The current FrameBuffer; empty until allocated.
std::span<Pixel> frameBuffer();
// Allocated by setupVideoMode (cleared to black), freed by main at shut-down.
void allocateFrameBuffer();
void freeFrameBuffer();

}  // namespace intro
