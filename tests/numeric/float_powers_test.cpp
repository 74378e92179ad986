// The ray tracer's own 2^x and log2(x) give the bits of the platform's maths library (glibc,
// or the web build's musl, which share the algorithm), so that the highlight comes out the same
// everywhere without changing it here. Every 61st float of the whole range is compared (61 is
// prime, so every exponent and low-bit pattern is reached), and the edges by name.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "numeric/float_powers.h"

namespace {

bool sameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) ||
           (std::isnan(a) && std::isnan(b));
}

TEST(FloatPowers, GiveTheMathsLibrarysBitsAcrossEveryExponent) {
    std::uint64_t exp2Differ = 0;
    std::uint64_t log2Differ = 0;
    for (std::uint64_t bits = 0; bits <= 0xffffffffu; bits += 61) {
        const float x = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        exp2Differ += !sameBits(numeric::exp2Float(x), std::exp2(x));
        log2Differ += !sameBits(numeric::log2Float(x), std::log2(x));
    }
    EXPECT_EQ(exp2Differ, 0u);
    EXPECT_EQ(log2Differ, 0u);
}

TEST(FloatPowers, TheirEdgesAreTheLibrarys) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const float edges[] = {0.0f,
                           -0.0f,
                           1.0f,
                           -1.0f,
                           0.5f,
                           2.0f,
                           127.99f,
                           128.0f,
                           -149.99f,
                           -150.0f,
                           -151.0f,
                           kInf,
                           -kInf,
                           1e-45f,
                           1.17e-38f,
                           3.4e38f,
                           std::numeric_limits<float>::quiet_NaN()};
    for (const float x : edges) {
        EXPECT_TRUE(sameBits(numeric::exp2Float(x), std::exp2(x))) << x;
        EXPECT_TRUE(sameBits(numeric::log2Float(x), std::log2(x))) << x;
    }
}

}  // namespace
