// A decoded screen: what the monitor shows, as RGB.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

struct Picture {
    int width = 0;  // 0: text mode, no picture
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, rows top to bottom

    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

}  // namespace pc
