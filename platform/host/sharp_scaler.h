// The window's look worked out on the processor: the picture enlarged by whole multiples with
// nearest sampling, so that each of its pixels is a block of whole window pixels, and that
// enlargement scaled linearly to the place it is shown in. The result is the place's own pixels,
// ready to be shown one to one: what the renderer's two passes (an enlargement into a target
// texture, then a linear copy) give, for a renderer that does its drawing on the processor too.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/video/picture.h"

namespace pc {

class SharpScaler {
  public:
    // Writes `width` x `height` pixels (0x00RRGGBB) to `out`, rows `pitch` pixels apart.
    void scale(const Picture& picture, int width, int height, std::uint32_t* out, int pitch);

  private:
    // Where an output pixel samples along one axis: between two source pixels, the second
    // weighing `weight` / 256.
    struct Tap {
        int first = 0;
        int second = 0;
        std::uint32_t weight = 0;
    };
    static void fillTaps(std::vector<Tap>& taps, int source, int place);

    int sourceWidth_ = 0;
    int sourceHeight_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::vector<Tap> columns_;
    std::vector<Tap> rows_;
    std::vector<std::uint32_t> wideRows_;  // each source row scaled to the place's width
};

}  // namespace pc
