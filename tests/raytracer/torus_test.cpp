#include "raytracer/torus.h"

#include "tests/raytracer/tracer_fixture.h"

namespace raytracer {
namespace {

// The ring of scene 0 facing the eye.
class TorusTest : public ExampleViewTest {
  protected:
    void preparePixel(float pixelX) {
        ring.prepareFrame();
        setRow(0.0f);
        ring.prepareRow();
        setPixel(pixelX);
        ring.intersectPixel();
    }

    Torus ring{{0, 0, 0}, {0, 0, 1}, &world, {1, 1, 1}, {0, 0, 0}, 0, 0.4f, 0.1f};
};

TEST_F(TorusTest, RadiiSetTheBoundingSphere) {
    EXPECT_EQ(ring.majorRadiusSquared, 0.4f * 0.4f);
    EXPECT_EQ(ring.minorRadiusSquared, 0.1f * 0.1f);
    EXPECT_FLOAT_EQ(ring.radius, 0.5f);
}

TEST_F(TorusTest, CentreRayPassesThroughTheHole) {
    preparePixel(0.0f);
    EXPECT_EQ(ring.hitDistance, kMiss);
}

TEST_F(TorusTest, RayMeetsTheFrontOfTheTube) {
    // Column 55 of row 24; the quartic's roots are 0.9509710 and 1.0490290.
    preparePixel(0.4f);
    EXPECT_NEAR(ring.hitDistance, 0.9509710f, 1e-5f);
    EXPECT_NEAR(ring.intersectRay(world.eye, world.rayDir, world.rayLengthSquared), 0.9509710f,
                1e-5f);
}

TEST_F(TorusTest, RayFromInsideTheTubeFindsTheExit) {
    preparePixel(0.4f);
    const Vec3 inside = world.eye + world.rayDir;  // the tube's centre circle
    EXPECT_NEAR(ring.intersectRay(inside, world.rayDir, world.rayLengthSquared), 0.0490290f, 1e-5f);
    EXPECT_NEAR(ring.intersectRay({0.4f, 0, 0}, {0, 0, 1}, 1.0f), 0.1f, 1e-5f);
}

TEST_F(TorusTest, RayPastTheOutsideMisses) {
    EXPECT_EQ(ring.intersectRay({0.6f, 0, -2}, {0, 0, 1}, 1.0f), kMiss);
    EXPECT_EQ(ring.intersectRay({0.4f, 0, 0.5f}, {0, 0, 1}, 1.0f), kMiss);
}

struct NormalCase {
    Vec3 point;
    Vec3 expected;
};

TEST_F(TorusTest, NormalPointsAwayFromTheCentreCircle) {
    for (const NormalCase& c :
         {NormalCase{{0.5f, 0, 0}, {1, 0, 0}}, NormalCase{{0.4f, 0, -0.1f}, {0, 0, -1}},
          NormalCase{{0, -0.3f, 0}, {0, 1, 0}}}) {
        const Vec3 normal = ring.normalAt(c.point);
        EXPECT_NEAR(normal.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(normal.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(normal.z, c.expected.z, 1e-4f);
    }
}

}  // namespace
}  // namespace raytracer
