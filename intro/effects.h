// The drawing primitives of the intro: two clipped blitters into the FrameBuffer, and the three
// pieces of the tunnel: a table from screen pixels to (distance, angle) cells, a texture of
// moving streaks redrawn and smoothed every frame, and the additive composite of the two.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "intro/frame_buffer.h"

namespace intro {

// One entry per screen pixel in row order: distance x 256 + angle, both 8-bit cell indices, so
// that an entry indexes the StreakTexture directly.
using TunnelTable = std::array<std::uint16_t, kScreenPixels>;

// 256 x 256 bytes: row = distance, column = angle.
using StreakTexture = std::array<std::uint8_t, 256 * 256>;

struct Streak {
    std::uint8_t column = 0;     // wraps modulo 256
    std::uint8_t intensity = 0;  // 128 to 255
};
using Streaks = std::array<Streak, 256>;

// Both blitters put the picture's top-left corner at (x, y), which may lie off the screen; rows
// and columns outside the screen are skipped. Grey value v is drawn as (v, v, v); 0 is
// transparent. Colour pictures are in the FrameBuffer's layout and copied as they are.
void drawGreyImage(int x, int y, int width, int height, std::span<const std::uint8_t> picture);
void drawColorImage(int x, int y, int width, int height, std::span<const Pixel> picture);

// The title's swelling green: from tick 154 on, every pixel's green grows by (tick - 140) / 14,
// limited to 255, and byte 3 is cleared; from the step 256 on nothing changes. The picture itself
// changes, so that the swell accumulates frame after frame.
void swellGreen(std::span<Pixel> picture, std::uint32_t tick);

// The streaks of the tunnel, from the C library's generator as it is before anyone seeds it:
// the same streaks on every run.
Streaks makeStreaks();

void buildTunnelTable(TunnelTable& table, float centreX, float centreY);
// One frame of the streaks: drawStreaks, then smoothTexture twice.
void animateStreaks(StreakTexture& texture, Streaks& streaks, int offset);
// Each streak in turn writes its column (row j gets offset + intensity - j, limited to 0..255)
// and then moves one column: odd streaks right, even ones left. A later streak overwrites an
// earlier one in the same column.
void drawStreaks(StreakTexture& texture, Streaks& streaks, int offset);
// Every cell becomes the mean of its four neighbours, in place and in increasing order, so each
// already sees the new values to its left and above; indices wrap around the whole texture.
void smoothTexture(StreakTexture& texture);
// Adds the texture, seen through the table, to blue, green and red of every FrameBuffer pixel,
// saturating at 255.
void addTunnel(const TunnelTable& table, const StreakTexture& texture);

}  // namespace intro
