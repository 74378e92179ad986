// The reference tracer checked on its own, against worked values of the example view (eye at
// (0, 0, -2) looking at the origin, an 80 x 50 grid) and against polynomials of known roots, so
// that the renderer is measured against something known to be right.
#include "tests/raytracer/reference_tracer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/raytracer/reference_roots.h"
#include "tests/raytracer/reference_scenes.h"
#include "tests/raytracer/tracer_fixture.h"

namespace raytracer::reference {
namespace {

struct RootCase {
    const char* name;
    Polynomial polynomial;
    double low;
    double high;
    std::vector<double> roots;
};

class RootsTest : public ::testing::TestWithParam<RootCase> {};

TEST_P(RootsTest, FindsEveryRootThatChangesSignInTheInterval) {
    const RootCase& c = GetParam();
    const Roots roots = rootsBetween(c.polynomial, c.low, c.high);
    ASSERT_EQ(roots.count, static_cast<int>(c.roots.size()));
    for (int i = 0; i < roots.count; ++i) {
        EXPECT_NEAR(roots.values[i], c.roots[i], 1e-10) << "root " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Quartics, RootsTest,
    ::testing::Values(
        RootCase{"FourApart", {{30, -61, 41, -11, 1}, 4}, -10, 10, {1, 2, 3, 5}},
        // Symmetric about their mean: the case a closed form without tolerance can lose.
        RootCase{"Symmetric", {{24, -50, 35, -10, 1}, 4}, -10, 10, {1, 2, 3, 4}},
        RootCase{"WithinTheInterval", {{30, -61, 41, -11, 1}, 4}, 1.5, 4, {2, 3}},
        // (t - 1)(t - 1.001)(t + 2)(t - 7): two roots a thousandth apart.
        RootCase{
            "CloseTogether", {{-14.014, 23.009, -2.994, -7.001, 1}, 4}, -10, 10, {-2, 1, 1.001, 7}},
        RootCase{"NoRealRoot", {{1, 0, 0, 0, 1}, 4}, -10, 10, {}},
        // (t^2 - 1)^2 only touches zero, at turning points where it is exactly zero.
        RootCase{"DoubleRootsOnce", {{1, 0, -2, 0, 1}, 4}, -10, 10, {-1, 1}}),
    CaseName());

// A scene in the example view, rendered by the reference tracer alone.
class ReferenceViewTest : public TracerTest {
  protected:
    ReferenceViewTest() { scene.world.setSize(80, 50); }

    ReferenceTracer tracer() {
        scene.aim({0, 0, -2}, {0, 0, 0});
        return ReferenceTracer(scene.world);
    }

    double hitAt(int object, int column, int row) {
        const ReferenceTracer reference = tracer();
        return reference.hitParameter(object, reference.primaryRay(column, row));
    }

    Scene scene;
};

const Material kPlain{{0.4f, 0.2f, 0.8f}, {0.2f, 0.2f, 0.2f}, kReceivesShadows};

TEST_F(ReferenceViewTest, PrimaryRaysSampleTheScreenOneStepInFromTheTopLeft) {
    const ReferenceTracer reference = tracer();
    const Ray centre = reference.primaryRay(39, 24);
    EXPECT_NEAR(centre.direction.x, 0.0, 1e-12);
    EXPECT_NEAR(centre.direction.y, 0.0, 1e-12);
    EXPECT_NEAR(centre.direction.z, 2.0, 1e-12);
    // pixelX -0.975, rowY -0.96; up points down the picture at 0.75 a unit.
    const Ray corner = reference.primaryRay(0, 0);
    EXPECT_NEAR(corner.direction.x, -0.975, 1e-12);
    EXPECT_NEAR(corner.direction.y, 0.72, 1e-12);
}

TEST_F(ReferenceViewTest, SphereIsHitAtItsNearSideOnEveryPixelItCovers) {
    scene.addSphere({0, 0, 0}, 0.25f, kPlain);
    EXPECT_NEAR(hitAt(0, 39, 24), 0.875, 1e-9);
    // Outside the renderer's span but on the sphere.
    EXPECT_LT(hitAt(0, 29, 24), kMiss);
    EXPECT_EQ(hitAt(0, 20, 24), INFINITY);
}

TEST_F(ReferenceViewTest, TubeIsHitOnItsWallWithinItsLength) {
    scene.addTube({0, 0, 0}, {0, 1, 0}, 0.1f, 1.4f, kPlain);
    EXPECT_NEAR(hitAt(0, 39, 24), 0.95, 1e-6);
    const ReferenceTracer reference = tracer();
    // Above the upper end, 0.7 up.
    EXPECT_EQ(reference.hitParameter(0, {{0, 0.8, -2}, {0, 0, 1}}), INFINITY);
    // From the centre: the near root lies behind, the far one on the wall at (0.1, 0.1, 0).
    EXPECT_NEAR(reference.hitParameter(0, {{0, 0, 0}, {1, 1, 0}}), 0.1, 1e-7);
    // Across the axis through the open end, onto the far wall.
    EXPECT_NEAR(reference.hitParameter(0, {{-0.5, 1.2, 0}, {1, -1, 0}}), 0.6, 1e-7);
}

TEST_F(ReferenceViewTest, TorusIsMissedThroughItsHoleAndHitOnItsRing) {
    scene.addTorus({0, 0, 0}, {0, 0, 1}, 0.4f, 0.1f, kPlain);
    EXPECT_EQ(hitAt(0, 39, 24), INFINITY);
    EXPECT_NEAR(hitAt(0, 55, 24), 0.9509710, 1e-6);
}

TEST_F(ReferenceViewTest, RayLeavingATorusDoesNotMeetItAgainAtItsStart) {
    scene.addTorus({0, 0, 0}, {0, 0, 1}, 0.4f, 0.1f, kPlain);
    const ReferenceTracer reference = tracer();
    EXPECT_EQ(reference.hitParameter(0, {{0.5, 0, 0}, {1, 0, 0}}), INFINITY);
    // Inward: out of the ring's tube on its inner side.
    EXPECT_NEAR(reference.hitParameter(0, {{0.5, 0, 0}, {-1, 0, 0}}), 0.2, 1e-7);
}

TEST_F(ReferenceViewTest, PointLitHeadOnShowsAmbientDiffuseAndHighlight) {
    // The light 2 from the surface point (0, 0, -1), straight along its normal.
    scene.addSphere({0, 0, 0}, 1.0f, kPlain);
    scene.addLight({0, 0, -3}, {1, 1, 1}, kLightOn | kLightIlluminates);
    const ReferenceImage image = tracer().render();
    // S * 0.2 + S * 0.25 + specular * 0.25, S = (0.4, 0.2, 0.8).
    EXPECT_EQ(image.at(39, 24).object, 0);
    EXPECT_EQ(image.at(39, 24).rgb, (std::array<std::uint8_t, 3>{59, 36, 105}));
}

TEST_F(ReferenceViewTest, HaloRisesToTheRaysClosestApproachToTheLight) {
    // The centre ray passes the light 0.5 away, 4 along the ray; the light lies sqrt(16.25) from
    // the eye.
    scene.addLight({0.5f, 0, 2}, {1, 2, 4}, kLightOn | kLightHalo, 0.06f);
    const ReferenceImage image = tracer().render();
    const double strength = 0.06 / 0.5 - 0.06 / std::sqrt(16.25);
    EXPECT_EQ(image.at(39, 24).object, kNoObject);
    EXPECT_EQ(image.at(39, 24).rgb[0], std::nearbyint(strength * 255.0));
    EXPECT_EQ(image.at(39, 24).rgb[2], std::nearbyint(4.0 * strength * 255.0));
}

TEST_F(ReferenceViewTest, EyeInsideASphereSeesItEverywhere) {
    scene.addSphere({0, 0, 0}, 5.0f, kPlain);
    const ReferenceImage image = tracer().render();
    for (const ReferencePixel& pixel : image.pixels) {
        ASSERT_EQ(pixel.object, 0);
    }
}

}  // namespace
}  // namespace raytracer::reference
