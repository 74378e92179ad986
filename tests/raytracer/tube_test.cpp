#include "raytracer/tube.h"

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

}  // namespace
}  // namespace raytracer
