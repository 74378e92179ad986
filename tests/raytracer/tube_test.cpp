#include "raytracer/tube.h"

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
        return Tube({0, 0, 0}, axis, &world, kPlainWhite, 0.1f, 1.4f);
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
    EXPECT_FLOAT_EQ(tube.boundingRadius, 0.8602325f);  // 0.5 sqrt(1 + 1.4^2)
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
    Tube tube({0, 0, 0}, {0, 1, 0}, &world, kPlainWhite, 0.1f, 1.4f);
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

// The columns a row leaves out of its test span must be pixels the full test misses, and misses
// before it changes innerHit: rows of random tubes seen from random eyes, some of them close to
// the wall, at the scene programs' grid and the display's width, each pixel's x summed from -1
// as the rows have it.
TEST_F(TubeTest, TestSpanLeavesOutOnlyPixelsThatMissTheCylinder) {
    std::mt19937_64 random(20261223);
    const auto uniform = [&random](double low, double high) {
        return static_cast<float>(std::uniform_real_distribution<double>(low, high)(random));
    };
    int skipped = 0;
    int hits = 0;
    for (int scene = 0; scene < 400; ++scene) {
        world.width = scene % 2 == 0 ? 80 : 320;
        world.halfWidth = static_cast<float>(world.width) * 0.5f;
        world.pixelStepX = 2.0f / static_cast<float>(world.width);
        const Vec3 axis{uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)};
        const float radius = uniform(0.01, 0.6);
        Tube tube({uniform(-1, 1), uniform(-1, 1), uniform(-0.5, 2)}, axis, &world, kPlainWhite,
                  radius, uniform(0.1, 3));
        // Every fourth eye a hair off the infinite cylinder, where the terms cancel worst.
        Vec3 eye{uniform(-1, 1), uniform(-1, 1), uniform(-4, -1.5)};
        if (scene % 4 < 2) {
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
        for (int row = 0; row < 50; ++row) {
            setRow(rowYOf(row) + uniform(-0.01, 0.01));
            tube.prepareRow();
            if (tube.rowState == 0) {
                continue;  // no pixel of the row is tested
            }
            tube.testStart = 0;
            tube.testEnd = world.width;
            tube.narrowTestSpan();
            float pixelX = -1.0f;
            for (int column = 0; column < world.width; ++column) {
                pixelX = pixelX + world.pixelStepX;
                if (column >= tube.columnStart && column < tube.columnEnd &&
                    (column < tube.testStart || column >= tube.testEnd)) {
                    setPixel(pixelX);
                    tube.innerHit = static_cast<std::uint8_t>(column & 1);
                    tube.intersectPixel();
                    ASSERT_EQ(tube.hitDistance, kMiss)
                        << "scene " << scene << " row " << row << " column " << column;
                    ASSERT_EQ(tube.innerHit, column & 1) << "scene " << scene << " row " << row;
                    ++skipped;
                }
            }
            // Just outside the run, where the discriminant's rounding decides: the columns are
            // too coarse to land there.
            const Tube::WallRun run = tube.wallRun();
            if (run.known && run.low <= run.high) {
                for (const double end : {run.low, run.high}) {
                    const float x = static_cast<float>(end);
                    const float outward = end == run.low ? -3.0f : 3.0f;
                    for (const float outside : {x, std::nextafter(x, outward)}) {
                        if ((outside < run.low || outside > run.high) &&
                            std::fabs(outside) <= Tube::kRunLimit) {
                            setPixel(outside);
                            tube.innerHit = 2;
                            tube.intersectPixel();
                            ASSERT_EQ(tube.hitDistance, kMiss) << "scene " << scene;
                            ASSERT_EQ(tube.innerHit, 2) << "scene " << scene;
                            ++skipped;
                        }
                    }
                }
            }
            // The span's own pixels, to see that the rows reach the wall.
            for (int column = tube.testStart; column < tube.testEnd; ++column) {
                setPixel(-1.0f + (column + 1) * world.pixelStepX);
                tube.intersectPixel();
                hits += tube.hitDistance != kMiss ? 1 : 0;
            }
        }
    }
    EXPECT_GT(skipped, 100000);
    EXPECT_GT(hits, 10000);
}

}  // namespace
}  // namespace raytracer
