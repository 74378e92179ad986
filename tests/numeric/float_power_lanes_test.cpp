// exp2FloatLanes, log2FloatLanes and powerFloatLanes, and the narrower lanes they stand in for
// where AVX2 is missing, give the scalar functions' bits on every lane: over large seeded samples
// of all floats and of the highlight's ranges, over every exponent, and over the special values,
// each on every lane beside ordinary values.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "numeric/float_power_lanes.h"
#include "numeric/float_power_lanes_widths.h"
#include "numeric/float_powers.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Every branch of the scalar functions and the edges between them.
const float kSpecials[] = {
    0.0f,           -0.0f,          kInf,          -kInf,          kNaN,
    -kNaN,          1e-45f,         -1e-45f,       0x1p-126f,      0x1.fffffcp-127f,
    3.4e38f,        -3.4e38f,       1.0f,          -1.0f,          0x1.000002p0f,
    0x1.fffffep-1f, 128.0f,         0x1.fffffep6f, -128.0f,        -149.99f,
    -150.0f,        -0x1.2c0002p7f, 0x1.6600p-1f,  0x1.65fffep-1f, 1e30f};

bool sameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) ||
           (std::isnan(a) && std::isnan(b));
}

void expectLanesMatch(const numeric::FloatPowerLanes& lanes, const std::vector<float>& xs,
                      const std::vector<float>& exponents, int& misses) {
    for (std::size_t at = 0; at + 8 <= xs.size(); at += 8) {
        float exp2s[8];
        float log2s[8];
        float powers[8];
        lanes.exp2(&xs[at], exp2s);
        lanes.log2(&xs[at], log2s);
        lanes.power(&exponents[at], &xs[at], powers);
        for (std::size_t i = 0; i < 8; ++i) {
            const float x = xs[at + i];
            const float n = exponents[at + i];
            const bool exp2Ok = sameBits(exp2s[i], numeric::exp2Float(x));
            const bool log2Ok = sameBits(log2s[i], numeric::log2Float(x));
            const bool powerOk = sameBits(powers[i], numeric::exp2Float(n * numeric::log2Float(x)));
            if ((!exp2Ok || !log2Ok || !powerOk) && ++misses <= 5) {
                ADD_FAILURE() << std::hexfloat << "x = " << x << ", n = " << n
                              << (exp2Ok ? "" : " exp2") << (log2Ok ? "" : " log2")
                              << (powerOk ? "" : " power");
            }
        }
    }
}

// The lanes the callers get, and those of SSE2 alone.
const numeric::FloatPowerLanes kLanes[] = {
    {numeric::exp2FloatLanes, numeric::log2FloatLanes, numeric::powerFloatLanes},
    numeric::floatPowerLanesOfWidth(4)};

// Eight values at a time against the scalar functions, on every set of lanes, the power with
// `exponents` over `xs` as its bases; the first few misses reported.
void expectLanesMatch(const std::vector<float>& xs, const std::vector<float>& exponents,
                      int& misses) {
    for (const numeric::FloatPowerLanes& lanes : kLanes) {
        expectLanesMatch(lanes, xs, exponents, misses);
    }
}

// x uniform on [lo, hi), or (lo > hi) any float's bits; the exponent a highlight's whole
// number in [1, 128], or any float of exponent in [-20, 20].
struct Sample {
    const char* name;
    float lo;
    float hi;
    bool wholeExponent;
};

constexpr Sample kSamples[] = {{"cosines", 0.0f, 1.0f, true},
                               {"exp2 arguments", -160.0f, 130.0f, false},
                               {"every bit pattern", 1.0f, 0.0f, false},
                               {"every bit pattern, whole exponents", 1.0f, 0.0f, true}};

TEST(FloatPowerLanes, GiveTheScalarBitsOverLargeSamples) {
    int misses = 0;
    for (const Sample& sample : kSamples) {
        std::mt19937 random(43);
        std::uniform_int_distribution<int> whole(1, 128);
        std::uniform_int_distribution<int> exponent(-20, 20);
        std::uniform_real_distribution<float> signedUnit(-1.0f, 1.0f);
        std::vector<float> xs;
        std::vector<float> exponents;
        for (int i = 0; i < 400000; ++i) {
            const std::uint32_t bits = random();
            xs.push_back(sample.lo > sample.hi
                             ? std::bit_cast<float>(bits)
                             : sample.lo + (sample.hi - sample.lo) *
                                               std::ldexp(static_cast<float>(bits >> 8), -24));
            exponents.push_back(sample.wholeExponent
                                    ? static_cast<float>(whole(random))
                                    : std::ldexp(signedUnit(random), exponent(random)));
        }
        expectLanesMatch(xs, exponents, misses);
    }
    EXPECT_EQ(misses, 0);
}

// Each sign and exponent field with a few significands, its lowest and highest among them.
TEST(FloatPowerLanes, GiveTheScalarBitsAcrossEveryExponent) {
    std::mt19937 random(47);
    std::vector<float> xs;
    std::vector<float> exponents;
    for (std::uint32_t top = 0; top < 512; ++top) {
        for (int i = 0; i < 16; ++i) {
            const std::uint32_t significand = i == 0 ? 0 : i == 1 ? 0x7fffff : random() & 0x7fffff;
            xs.push_back(std::bit_cast<float>(top << 23 | significand));
            exponents.push_back(static_cast<float>(i + 1));
        }
    }
    int misses = 0;
    expectLanesMatch(xs, exponents, misses);
    EXPECT_EQ(misses, 0);
}

// Every special value on each lane, as the argument and as the power's exponent, beside
// ordinary values.
TEST(FloatPowerLanes, GiveTheScalarBitsForSpecialValues) {
    std::vector<float> xs;
    std::vector<float> exponents;
    for (const float a : kSpecials) {
        for (const float b : kSpecials) {
            for (int lane = 0; lane < 8; ++lane) {
                for (int i = 0; i < 8; ++i) {
                    xs.push_back(i == lane ? a : 0.1f * static_cast<float>(i) + 0.05f);
                    exponents.push_back(i == lane ? b : static_cast<float>(i + 3));
                }
            }
        }
    }
    int misses = 0;
    expectLanesMatch(xs, exponents, misses);
    EXPECT_EQ(misses, 0);
}

// The results may be written over the arguments: a caller keeps its cosines and their powers in
// one array.
TEST(FloatPowerLanes, MayWriteOverTheirArguments) {
    const float cosines[8] = {0.3f, 1.0f, 0.05f, 0.9999f, 0x1p-140f, 0.0f, 0.5f, 0.75f};
    float expected[8];
    numeric::floatPowerLanesOfWidth(1).power(cosines, cosines, expected);
    for (const numeric::FloatPowerLanes& lanes : kLanes) {
        float inPlace[8];
        std::copy(std::begin(cosines), std::end(cosines), inPlace);
        lanes.power(inPlace, inPlace, inPlace);
        for (int i = 0; i < 8; ++i) {
            EXPECT_TRUE(sameBits(inPlace[i], expected[i])) << i;
        }
    }
}

}  // namespace
