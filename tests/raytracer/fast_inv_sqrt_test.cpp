#include "raytracer/fast_inv_sqrt.h"

#include <cmath>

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

TEST_F(FastInvSqrtTest, NormalizedScalesToUnitLength) {
    const Vec3 n = normalized({3.0f, 0.0f, 4.0f});
    EXPECT_NEAR(n.x, 0.6f, 0.6f * 4e-5f);
    EXPECT_EQ(n.y, 0.0f);
    EXPECT_NEAR(n.z, 0.8f, 0.8f * 4e-5f);
}

}  // namespace
}  // namespace raytracer
