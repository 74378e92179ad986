// A picture of pseudo-random colours, the same for the same seed: every pixel unlike its
// neighbours, so that a scaler's every sample shows.
#pragma once

#include <cstdint>

#include "platform/video/picture.h"

namespace test_support {

inline pc::Picture noisePicture(int width, int height, std::uint32_t seed) {
    pc::Picture picture{width, height, {}};
    std::uint32_t state = seed;
    for (int i = 0; i < width * height; ++i) {
        state = state * 1103515245u + 12345u;
        picture.pixels.push_back((state >> 8) & 0xFFFFFF);
    }
    return picture;
}

}  // namespace test_support
