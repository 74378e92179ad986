#include "raytracer/tube.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "tests/raytracer/tracer_fixture.h"

namespace raytracer {
namespace {

// The axis is normalised through fastInvSqrt, and the terms across it subtract nearly equal
// squares: the results carry about 1e-3 of relative error.
class TubeTest : public ExampleViewTest {
  protected:
    Tube rodAlong(const Vec3& axis) {
        return Tube({0, 0, 0}, axis, &world, {1, 1, 1}, {0, 0, 0}, 0, 0.1f, 1.4f);
    }

    void preparePixel(Tube& tube, float pixelX) {
        tube.prepareFrame();
        setRow(0.0f);
        tube.prepareRow();
        setPixel(pixelX);
        tube.intersectPixel();
    }
};

TEST_F(TubeTest, DimensionsSetTheBoundingRadiusFromThePreviousOne) {
    const Tube tube = rodAlong({0, 1, 0});
    EXPECT_EQ(tube.tubeRadius, 0.1f);
    EXPECT_EQ(tube.tubeRadiusSquared, 0.1f * 0.1f);
    EXPECT_EQ(tube.inverseTubeRadius, 1.0f / 0.1f);
    EXPECT_EQ(tube.length, 1.4f);
    EXPECT_EQ(tube.halfLength, 0.7f);
    EXPECT_FLOAT_EQ(tube.radius, 0.8602325f);  // 0.5 sqrt(1 + 1.4^2)
}

TEST_F(TubeTest, UprightRodIsHitOnItsFrontWall) {
    Tube tube = rodAlong({0, 1, 0});
    preparePixel(tube, 0.0f);
    EXPECT_FLOAT_EQ(tube.radialTerm, 3.99f);
    EXPECT_FLOAT_EQ(tube.axialLow, -0.7f);
    EXPECT_FLOAT_EQ(tube.axialHigh, 0.7f);
    EXPECT_FLOAT_EQ(tube.hitDistance, 0.95f);  // the point (0, 0, -0.1)
    EXPECT_EQ(tube.innerHit, 0);
    const Vec3 normal = tube.normalAt({0, 0, -0.1f});
    EXPECT_FLOAT_EQ(normal.z, -1.0f);
}

TEST_F(TubeTest, RayBeyondTheEndMissesTheWall) {
    Tube tube = rodAlong({0, 1, 0});
    preparePixel(tube, 0.0f);
    setRow(-0.99f);  // passes above the top end, (0, 0.7425, 0) at the axis
    tube.prepareRow();
    setPixel(0.0f);
    tube.intersectPixel();
    EXPECT_EQ(tube.hitDistance, kMiss);
}

TEST_F(TubeTest, OpenEndShowsTheFarWallWithAnOutwardNormal) {
    setEye({0.3f, 0, -2});
    Tube tube = rodAlong({0, 0, 1});
    // The near root (0.5) lies before the open end; the far root meets (-0.1, 0, 0).
    preparePixel(tube, -0.4f);
    EXPECT_NEAR(tube.hitDistance, 1.0f, 1e-3f);
    EXPECT_EQ(tube.innerHit, 0);
    const Vec3 normal = tube.normalAt({-0.1f, 0, 0});
    EXPECT_FLOAT_EQ(normal.x, -1.0f);
}

TEST_F(TubeTest, EyeInsideSeesTheWallFacingTheAxis) {
    setEye({0, 0, 0});
    Tube tube = rodAlong({0, 0, 1});
    preparePixel(tube, 0.5f);
    EXPECT_EQ(tube.frameState, kFrameVisible | kFrameEyeInside);
    EXPECT_NEAR(tube.hitDistance, 0.2f, 1e-3f);  // the point (0.1, 0, 0.4)
    EXPECT_EQ(tube.innerHit, 1);
    const Vec3 normal = tube.normalAt({0.1f, 0, 0.4f});
    EXPECT_FLOAT_EQ(normal.x, -1.0f);
}

TEST_F(TubeTest, RayAlongTheAxisNeverHits) {
    setEye({0, 0, 0});
    Tube tube = rodAlong({0, 0, 1});
    preparePixel(tube, 0.0f);
    EXPECT_EQ(tube.hitDistance, kMiss);
}

class TubeRayTest : public ExampleViewTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(TubeRayTest, HitsTheWallWithinTheLength) {
    Tube tube({0, 0, 0}, {0, 1, 0}, &world, {1, 1, 1}, {0, 0, 0}, 0, 0.1f, 1.4f);
    const RayCase& c = GetParam();
    EXPECT_NEAR(tube.intersectRay(c.origin, c.direction, dot(c.direction, c.direction)), c.expected,
                c.expected * 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TubeRayTest,
    ::testing::Values(
        // The near root -0.1 lies below tMin; the far one meets (0.1, 0.1, 0).
        RayCase{"FromTheCentreObliquely", {0, 0, 0}, {1, 1, 0}, 0.1f},
        // At right angles to the axis: taken as never hitting, though it crosses the wall.
        RayCase{"AcrossTheAxis", {0, 0, 0}, {1, 0, 0}, kMiss},
        RayCase{"FromOutsideDownward", {0.5f, 1.0f, 0}, {-1, -1, 0}, 0.4f},
        RayCase{"PastTheEnd", {0.5f, 2.0f, 0}, {-1, 1, 0}, kMiss},
        RayCase{"BeyondTheTopGoingUp", {0, 0.8f, 0}, {0.1f, 1, 0}, kMiss},
        RayCase{"BelowTheBottomGoingDown", {0, -0.8f, 0}, {0.1f, -1, 0}, kMiss},
        RayCase{"AlongTheAxis", {0, 0, 0}, {0, 1, 0}, kMiss}),
    CaseName());

// The columns a row leaves out of its wall span must be pixels the full test misses, and misses
// before it changes innerHit: rows of random tubes seen from random eyes, some of them close to
// the wall, compared pixel by pixel with the same tube testing every pixel.
TEST_F(TubeTest, WallSpanLeavesOutOnlyPixelsThatMissTheCylinder) {
    std::mt19937_64 random(20261223);
    const auto uniform = [&random](double low, double high) {
        return static_cast<float>(std::uniform_real_distribution<double>(low, high)(random));
    };
    int skipped = 0;
    int hits = 0;
    for (int scene = 0; scene < 400; ++scene) {
        const Vec3 axis{uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)};
        const float radius = uniform(0.01, 0.6);
        Tube tube({uniform(-1, 1), uniform(-1, 1), uniform(-0.5, 2)}, axis, &world, {1, 1, 1},
                  {0, 0, 0}, 0, radius, uniform(0.1, 3));
        // Every fourth eye a hair off the infinite cylinder, where the terms cancel worst.
        Vec3 eye{uniform(-1, 1), uniform(-1, 1), uniform(-4, -1.5)};
        if (scene % 4 == 0) {
            const Vec3 fromAxis = eye - tube.position;
            const Vec3 across = fromAxis - dot(fromAxis, tube.axis) * tube.axis;
            const float scale =
                radius * (1 + uniform(-1e-4, 1e-4)) / std::sqrt(dot(across, across));
            eye = eye - across + across * scale;
        }
        setEye(eye);
        tube.prepareFrame();
        if (tube.frameState == 0) {
            continue;
        }
        Tube everyPixel = tube;
        for (int row = -2; row < 52; ++row) {
            setRow(-1.0f + (row + 1) * (2.0f / 50.0f) + uniform(-0.01, 0.01));
            tube.prepareRow();
            if (tube.rowState == 0) {
                continue;  // no pixel of the row is tested
            }
            everyPixel.prepareRow();
            everyPixel.wallLowX = -Tube::kWallSpanLimit;
            everyPixel.wallHighX = Tube::kWallSpanLimit;
            for (int column = -20; column < 100; ++column) {
                float pixelX = -1.0f + (column + 1) * (2.0f / 80.0f);
                // And the pixels at the span's ends.
                if (column < -10) {
                    pixelX = std::nextafter(column % 2 == 0 ? tube.wallLowX : tube.wallHighX,
                                            column % 4 < 2 ? 3.0f : -3.0f);
                }
                setPixel(pixelX);
                tube.innerHit = everyPixel.innerHit = static_cast<std::uint8_t>(column & 1);
                tube.intersectPixel();
                everyPixel.intersectPixel();
                ASSERT_EQ(std::bit_cast<std::uint32_t>(tube.hitDistance),
                          std::bit_cast<std::uint32_t>(everyPixel.hitDistance))
                    << "scene " << scene << " row " << row << " pixelX " << pixelX;
                ASSERT_EQ(tube.innerHit, everyPixel.innerHit)
                    << "scene " << scene << " row " << row << " pixelX " << pixelX;
                const bool outside = pixelX < tube.wallLowX || pixelX > tube.wallHighX;
                skipped += outside ? 1 : 0;
                hits += tube.hitDistance != kMiss ? 1 : 0;
            }
        }
    }
    EXPECT_GT(skipped, 200000);
    EXPECT_GT(hits, 10000);
}

}  // namespace
}  // namespace raytracer
