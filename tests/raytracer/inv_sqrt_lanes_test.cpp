#include "raytracer/inv_sqrt_lanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "raytracer/fast_inv_sqrt.h"
#include "raytracer/float_lanes.h"

namespace raytracer {
namespace {

#if defined(__x86_64__)

template <int kWidth>
[[gnu::always_inline]] inline void invSqrtOnLanes(const float* arguments, float* results) {
    using Floats = typename lanes::Lanes<kWidth>::Floats;
    const Floats roots = lanes::invSqrt<kWidth>(lanes::load<Floats>(arguments));
    std::memcpy(results, &roots, sizeof roots);
}

void invSqrtOnFourLanes(const float* arguments, float* results) {
    invSqrtOnLanes<4>(arguments, results);
}

[[gnu::target("avx2")]] void invSqrtOnEightLanes(const float* arguments, float* results) {
    invSqrtOnLanes<8>(arguments, results);
}

// Patterns across the whole range, sign bit set or not, then every special kind of float and
// patterns of random bits, in an order that mixes the kinds within a block of lanes.
std::vector<float> arguments() {
    constexpr float kMax = std::numeric_limits<float>::max();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    constexpr float kDenormMin = std::numeric_limits<float>::denorm_min();
    constexpr float kMinNormal = std::numeric_limits<float>::min();
    std::vector<float> values{0.0f,
                              -0.0f,
                              kInfinity,
                              -kInfinity,
                              std::numeric_limits<float>::quiet_NaN(),
                              -std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::signaling_NaN(),
                              kDenormMin,
                              kDenormMin * 37.0f,
                              kMinNormal,
                              std::nextafter(kMinNormal, 0.0f),
                              kMax,
                              -kMax,
                              1.0f,
                              4.0f,
                              2.0f,
                              0.5f,
                              1e-38f,
                              3e38f,
                              -1.0f};
    for (std::uint32_t bits = 0; bits <= 0xFFFFFFFFu - 4093; bits += 4093) {
        values.push_back(std::bit_cast<float>(bits));
    }
    std::mt19937 random(2027);
    for (int i = 0; i < 100000; ++i) {
        values.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(random())));
    }
    while (values.size() % 8 != 0) {
        values.push_back(1.0f);
    }
    return values;
}

// The vectors stay inside inlined steps: clang refuses an AVX2 function that passes one to a
// function built without AVX2.
template <int kWidth>
[[gnu::always_inline]] inline void seedsOnLanes(const std::uint32_t* patterns, float* seeds) {
    using Lanes = lanes::Lanes<kWidth>;
    typename Lanes::Bits bits;
    std::memcpy(&bits, patterns, sizeof bits);
    const typename Lanes::Floats seed = lanes::invSqrtSeeds<kWidth>(bits);
    std::memcpy(seeds, &seed, sizeof seed);
}

[[gnu::target("avx2")]] void seedsOnEightLanes(const std::uint32_t* patterns, float* seeds) {
    seedsOnLanes<8>(patterns, seeds);
}

// Every entry of the table, each with random low bits, with and without the sign bit, in random
// order so that the exponent fields 0 and 255 (which take the table's entry) share blocks with
// the others (which never do).
TEST(InvSqrtLanesTest, EightLanesMakeEveryEntryOfTheTable) {
    if (!lanes::available(8)) {
        GTEST_SKIP() << "no eight lanes on this processor";
    }
    std::mt19937 random(1024);
    std::vector<std::uint32_t> patterns;
    for (std::uint32_t index = 0; index < kInvSqrtTableSize; ++index) {
        for (int copy = 0; copy < 8; ++copy) {
            const std::uint32_t sign = copy % 2 == 0 ? 0 : 0x80000000u;
            patterns.push_back(sign | index << 21 | (random() & 0x1FFFFFu));
        }
    }
    std::shuffle(patterns.begin(), patterns.end(), random);
    std::array<float, 8> seeds{};
    for (std::size_t block = 0; block < patterns.size(); block += 8) {
        seedsOnEightLanes(&patterns[block], seeds.data());
        for (int lane = 0; lane < 8; ++lane) {
            const std::uint32_t bits = patterns[block + lane];
            ASSERT_EQ(std::bit_cast<std::uint32_t>(seeds[lane]),
                      std::bit_cast<std::uint32_t>(invSqrtTable[invSqrtSeedIndex(bits)]))
                << std::hex << bits;
            const std::uint32_t exponent = bits >> 23 & 0xFF;
            ASSERT_EQ(lanes::invSqrtSeedScale(bits) == 0, exponent == 0 || exponent == 0xFF)
                << std::hex << bits;
        }
    }
}

TEST(InvSqrtLanesTest, EveryLaneHasTheBitsOfFastInvSqrt) {
    const std::vector<float> values = arguments();
    const std::array<int, 2> widths{4, 8};
    for (const int width : widths) {
        if (!lanes::available(width)) {
            continue;
        }
        std::array<float, 8> roots{};
        for (std::size_t block = 0; block < values.size(); block += width) {
            (width == 8 ? invSqrtOnEightLanes : invSqrtOnFourLanes)(&values[block], roots.data());
            for (int lane = 0; lane < width; ++lane) {
                const float argument = values[block + lane];
                ASSERT_EQ(std::bit_cast<std::uint32_t>(roots[lane]),
                          std::bit_cast<std::uint32_t>(fastInvSqrt(argument)))
                    << width << " lanes, argument " << std::hex
                    << std::bit_cast<std::uint32_t>(argument);
            }
        }
    }
}

#endif

}  // namespace
}  // namespace raytracer
