#include "intro/effects.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "numeric/arc_tangent.h"

namespace intro {

namespace {

// Calls draw(picture index, screen index) for every picture pixel that lands on the screen.
template <typename Draw>
void blit(int x, int y, int width, int height, Draw draw) {
    // Clipping is settled before the loop, so draw needs no bounds checks. With x = -30 and width
    // = 640 the columns run from 30 to 349 and land on screen columns 0 to 319; a picture wholly
    // off the screen gives an empty range.
    const int firstColumn = std::max(0, -x);
    const int endColumn = std::min(width, kScreenWidth - x);
    for (int row = std::max(0, -y); row < height && y + row < kScreenHeight; ++row) {
        for (int column = firstColumn; column < endColumn; ++column) {
            draw(static_cast<std::size_t>(row * width + column),
                 static_cast<std::size_t>((y + row) * kScreenWidth + x + column));
        }
    }
}

std::uint8_t clampToByte(int value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

// The C library's rand() of old: a linear congruential generator yielding bits 16 to 30.
class UnseededRandom {
  public:
    // From state 1 the first call returns 16838. The unsigned state wraps modulo 2^32, which the
    // generator relies on.
    int next() {
        state_ = state_ * 1103515245u + 12345u;
        return static_cast<int>((state_ >> 16) & 0x7FFFu);
    }

  private:
    std::uint32_t state_ = 1;
};

}  // namespace

void drawGreyImage(int x, int y, int width, int height, std::span<const std::uint8_t> picture) {
    const std::span<Pixel> screen = frameBuffer();
    blit(x, y, width, height, [&](std::size_t from, std::size_t to) {
        // Multiplying by 0x010101 copies the grey into three bytes, 0x80 becoming 0x808080, and
        // leaves byte 3 at zero.
        if (const Pixel grey = picture[from]; grey != 0) {
            screen[to] = grey * 0x010101u;
        }
    });
}

void drawColorImage(int x, int y, int width, int height, std::span<const Pixel> picture) {
    const std::span<Pixel> screen = frameBuffer();
    blit(x, y, width, height,
         [&](std::size_t from, std::size_t to) { screen[to] = picture[from]; });
}

void swellGreen(std::span<Pixel> picture, std::uint32_t tick) {
    // This test must precede the subtraction, which is unsigned and would wrap to a huge step for
    // smaller ticks.
    if (tick <= 140) {
        return;
    }
    const std::uint32_t step = (tick - 140) / 14;
    if (step >= 256) {
        return;
    }
    for (Pixel& pixel : picture) {
        const Pixel green = std::min<Pixel>(((pixel >> 8) & 0xFF) + step, 255);
        pixel = (pixel & 0xFF00FFu) | green << 8;
    }
}

Streaks makeStreaks() {
    UnseededRandom random;
    Streaks streaks;
    for (Streak& streak : streaks) {
        // The order of the two draws matters: intensity takes the first number and column the
        // second, so swapping them changes every streak. The first streak gets 16838 % 128 + 128 =
        // 198.
        streak.intensity = static_cast<std::uint8_t>(random.next() % 128 + 128);
        streak.column = static_cast<std::uint8_t>(random.next() % 256);
    }
    return streaks;
}

void buildTunnelTable(TunnelTable& table, float centreX, float centreY) {
    std::size_t entry = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            int dx = static_cast<int>(static_cast<float>(x) - centreX);
            const int dy = static_cast<int>(static_cast<float>(y) - centreY);
            if (dx == 0 && dy == 0) {
                dx = 1;
            }
            const int distance = static_cast<int>(std::sqrt(dx * dx + dy * dy) * 250.0 / 600.0);
            // The angle of the direction (dy, dx): 0 down the screen, growing towards +x. The
            // designed 6.28 (not 2 pi) lets the angles overlap by a fraction of a cell.
            const int angle = static_cast<int>(numeric::atan2Double(dx, dy) * 256.0 / 6.28 + 256.0);
            table[entry++] = static_cast<std::uint16_t>((distance & 0xFF) * 256 + (angle & 0xFF));
        }
    }
}

void animateStreaks(StreakTexture& texture, Streaks& streaks, int offset) {
    drawStreaks(texture, streaks, offset);
    smoothTexture(texture);
    smoothTexture(texture);
}

void drawStreaks(StreakTexture& texture, Streaks& streaks, int offset) {
    for (std::size_t s = 0; s < streaks.size(); ++s) {
        Streak& streak = streaks[s];
        for (int row = 0; row < 256; ++row) {
            // The whole column is rewritten, zeros included, so nothing of the previous frame
            // survives in it. With offset 1 and intensity 198, row 0 gets 199, row 198 gets 1 and
            // the rows below get 0.
            texture[row * 256 + streak.column] = clampToByte(offset + streak.intensity - row);
        }
        streak.column =
            static_cast<std::uint8_t>(s % 2 == 1 ? streak.column + 1 : streak.column - 1);
    }
}

void smoothTexture(StreakTexture& texture) {
    constexpr std::size_t kMask = 0xFFFF;
    for (std::size_t n = 0; n <= kMask; ++n) {
        // Unsigned wrap and the mask make the neighbour before cell 0 cell 65535. The sum is at
        // most 1020, so its quarter fits a byte.
        const int sum = texture[(n - 1) & kMask] + texture[(n + 1) & kMask] +
                        texture[(n - 256) & kMask] + texture[(n + 256) & kMask];
        texture[n] = static_cast<std::uint8_t>(sum >> 2);
    }
}

void addTunnel(const TunnelTable& table, const StreakTexture& texture) {
    const std::span<Pixel> screen = frameBuffer();
    for (std::size_t i = 0; i < screen.size(); ++i) {
        // A 16-bit entry cannot exceed 65535, the texture's last index, so no check is needed.
        const Pixel value = texture[table[i]];
        Pixel pixel = screen[i];
        for (int shift = 0; shift <= 16; shift += 8) {
            const Pixel sum = std::min<Pixel>(((pixel >> shift) & 0xFF) + value, 255);
            pixel = (pixel & ~(0xFFu << shift)) | (sum << shift);
        }
        screen[i] = pixel;
    }
}

}  // namespace intro
