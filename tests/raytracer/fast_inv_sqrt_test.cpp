#include "raytracer/fast_inv_sqrt.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "tests/raytracer/tracer_fixture.h"

namespace raytracer {
namespace {

using FastInvSqrtTest = TracerTest;

TEST_F(FastInvSqrtTest, TableEntrySamplesTheMiddleOfItsQuarterOctave) {
    // Entry 508 covers [1.0, 1.25).
    EXPECT_FLOAT_EQ(invSqrtTable[508], 0.94280905f);
    EXPECT_EQ(invSqrtTable[508], static_cast<float>(1.0 / std::sqrt(1.125)));
}

struct KnownValue {
    float argument;
    float expected;
};

TEST_F(FastInvSqrtTest, PowersOfTwoApproachFromBelow) {
    // The seed of a power of two lies at the edge of its quarter octave: the worst case.
    for (const KnownValue& c : {KnownValue{1.0f, 0.99996531f}, KnownValue{4.0f, 0.49998266f}}) {
        SCOPED_TRACE(c.argument);
        EXPECT_FLOAT_EQ(fastInvSqrt(c.argument), c.expected);
        EXPECT_LT(fastInvSqrt(c.argument), 1.0 / std::sqrt(double{c.argument}));
    }
}

TEST_F(FastInvSqrtTest, RelativeErrorStaysBelowBoundOverNormalArguments) {
    double worst = 0.0;
    // Geometric sweep from the smallest normal exponents to the largest, many points per octave.
    for (float q = 1e-37f; q < 1e38f; q *= 1.0019f) {
        const double exact = 1.0 / std::sqrt(double{q});
        worst = std::max(worst, std::abs(fastInvSqrt(q) - exact) / exact);
    }
    EXPECT_LT(worst, 4e-5);
    // Nor much better: these are the table's and the Newton steps' values, not exact roots.
    EXPECT_GT(worst, 3e-5);
}

// The steps written out from the table's entry for the pattern's top 11 bits, for the patterns
// whose top bits lie within the table: every positive one, NaNs and infinity included.
float fromTheTopBits(std::uint32_t bits) {
    const float seed = invSqrtTable.at(bits >> 21);
    const float half = std::bit_cast<float>(bits - (std::uint32_t{1} << 23));
    const float first = (1.5f - half * seed * seed) * seed;
    return (1.5f - half * first * first) * first;
}

TEST_F(FastInvSqrtTest, PatternsWithoutTheSignBitKeepTheirBits) {
    for (std::uint32_t bits = 0; bits < 0x80000000u; bits += 1021) {
        ASSERT_EQ(std::bit_cast<std::uint32_t>(fastInvSqrt(std::bit_cast<float>(bits))),
                  std::bit_cast<std::uint32_t>(fromTheTopBits(bits)))
            << std::hex << bits;
    }
}

// A NaN with its sign set (what 0 x infinity gives on this processor), -0 and every other
// negative pattern take their magnitude's seed: a defined answer, never a read past the table.
TEST_F(FastInvSqrtTest, NegativePatternsReadTheirMagnitudesSeed) {
    EXPECT_TRUE(std::isnan(fastInvSqrt(std::bit_cast<float>(0xFFC00000u))));
    EXPECT_TRUE(std::isnan(fastInvSqrt(-std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ(fastInvSqrt(-0.0f), fastInvSqrt(0.0f));
    EXPECT_EQ(fastInvSqrt(0.0f), std::numeric_limits<float>::infinity());
    for (std::uint32_t bits = 0x80000000u; bits >= 0x80000000u; bits += 65521) {
        ASSERT_EQ(invSqrtSeedIndex(bits), invSqrtSeedIndex(bits & 0x7FFFFFFFu));
        // The steps with a negative half and a positive seed never turn negative.
        const float answer = fastInvSqrt(std::bit_cast<float>(bits));
        ASSERT_TRUE(std::isnan(answer) || answer > 0.0f) << std::hex << bits;
    }
}

TEST_F(FastInvSqrtTest, NormalizedScalesToUnitLength) {
    const Vec3 n = normalized({3.0f, 0.0f, 4.0f});
    EXPECT_NEAR(n.x, 0.6f, 0.6f * 4e-5f);
    EXPECT_EQ(n.y, 0.0f);
    EXPECT_NEAR(n.z, 0.8f, 0.8f * 4e-5f);
}

}  // namespace
}  // namespace raytracer
