#include "raytracer/pixel_store.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "numeric/cpu_features.h"
#include "numeric/rounding_mode.h"

namespace raytracer {
namespace {

using Bytes = std::array<std::uint8_t, 4>;

// Stores each colour with both kernels over a pixel whose fourth byte must survive.
void expectSameBytes(const std::vector<float>& channels) {
#if defined(__SSE2__)
    ASSERT_TRUE(numeric::conversionRoundsToNearest());  // elsewhere the lanes are the plain rule
#endif
    for (std::size_t i = 0; i + 2 < channels.size(); ++i) {
        const Vec3 color{channels[i], channels[i + 1], channels[i + 2]};
        Bytes plain{0, 0, 0, 0x5A};
        Bytes lanes = plain;
        storePixelPlain(plain.data(), color);
        storePixelLanes(lanes.data(), color);
        ASSERT_EQ(lanes, plain) << std::hexfloat << color.x << ' ' << color.y << ' ' << color.z;
    }
#if defined(__x86_64__)
    // Eight pixels at once, pixel p's colour the one at i + p: every colour on every lane.
    if (!numeric::hasAvx2()) {
        return;
    }
    for (std::size_t i = 0; i + 10 < channels.size(); i += 3) {
        std::array<float, 8> red, green, blue;
        std::array<std::uint8_t, 32> plain, lanes;
        for (std::size_t p = 0; p < 8; ++p) {
            red[p] = channels[i + p];
            green[p] = channels[i + p + 1];
            blue[p] = channels[i + p + 2];
            for (std::size_t b = 0; b < 4; ++b) {
                plain[p * 4 + b] = static_cast<std::uint8_t>(0x5A + i + p * 4 + b);
            }
        }
        lanes = plain;
        for (std::size_t p = 0; p < 8; ++p) {
            storePixelPlain(plain.data() + p * 4, {red[p], green[p], blue[p]});
        }
        storeEightPixelsLanes(lanes.data(), red.data(), green.data(), blue.data());
        ASSERT_EQ(lanes, plain) << "eight pixels from channel " << i;
    }
#endif
}

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(PixelStoreTest, LanesMatchTheWrittenRule) {
    // Ties (x.5 after the scaling), saturation, wrapping negatives, the ends of the 32-bit
    // range, denormals, signed zeros and values that are not finite.
    std::vector<float> channels{0.5f,
                                -0.5f,
                                1.5f,
                                -1.5f,
                                2.5f,
                                1.0f,
                                -0.0f,
                                0.0f,
                                1.0f / 255.0f,
                                2.5f / 255.0f,
                                127.5f / 255.0f,
                                1000.0f,
                                std::numeric_limits<float>::denorm_min(),
                                -std::numeric_limits<float>::denorm_min(),
                                std::numeric_limits<float>::min(),
                                std::numeric_limits<float>::max(),
                                -std::numeric_limits<float>::max(),
                                kInf,
                                -kInf,
                                std::numeric_limits<float>::quiet_NaN(),
                                -std::numeric_limits<float>::quiet_NaN()};
    for (const float edge : {2147483648.0f / 255.0f, -2147483648.0f / 255.0f}) {
        float below = edge;
        float above = edge;
        for (int step = 0; step < 64; ++step) {
            channels.push_back(below = std::nextafter(below, 0.0f));
            channels.push_back(above = std::nextafter(above, edge * 2.0f));
        }
    }
    // Every step of 1/512 over the channel's range and beyond: each half of 1/255 lands on
    // both sides of a rounding boundary.
    for (int k = -1024; k <= 1024; ++k) {
        channels.push_back(static_cast<float>(k) / 512.0f);
        channels.push_back(static_cast<float>(k) / 255.0f);
    }
    // Random patterns: every sign, exponent and NaN payload.
    std::mt19937 random(20261223);
    for (int i = 0; i < 300000; ++i) {
        channels.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(random())));
    }
    expectSameBytes(channels);
}

TEST(PixelStoreTest, ChannelsAreBlueGreenRedAndTheFourthByteStays) {
    for (const bool lanes : {false, true}) {
        Bytes pixel{1, 2, 3, 0xEE};
        const Vec3 color{1.0f, 0.5f, 2.0f / 255.0f};
        (lanes ? storePixelLanes : storePixelPlain)(pixel.data(), color);
        EXPECT_EQ(pixel, (Bytes{2, 128, 255, 0xEE})) << lanes;
    }
}

}  // namespace
}  // namespace raytracer
