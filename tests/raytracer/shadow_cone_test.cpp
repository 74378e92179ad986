#include "raytracer/shadow_cone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#include "raytracer/sphere.h"
#include "raytracer/tube.h"
#include "tests/raytracer/tracer_fixture.h"

namespace raytracer {
namespace {

struct TubeShape {
    const char* name;
    Vec3 position;
    Vec3 axis;
    float tubeRadius;
    float length;
};

// The second scene program's thickest and most slanted, a needle, a disc-like ring, a long rod.
const TubeShape kShapes[] = {
    {"Upright", {1.2f, 1, 0.5f}, {0, 1, 0}, 0.3f, 1.3f},
    {"Diagonal", {1, -1.5f, -1}, {1, -1, 1}, 0.3f, 1.3f},
    {"Needle", {-0.4f, 0.2f, 0.7f}, {0.3f, 1, -0.5f}, 0.01f, 1.0f},
    {"Ring", {0.5f, 0, 2}, {0, 0, 1}, 0.8f, 0.05f},
    {"Rod", {-3, 2, 1}, {1, 0.2f, 0.1f}, 0.2f, 6.0f},
};

Vec3 scaled(const Vec3& v, double s) {
    return {static_cast<float>(v.x * s), static_cast<float>(v.y * s), static_cast<float>(v.z * s)};
}

// Shadow rays to lights around a tube: from anywhere about it, and aimed from the light past
// its rims and along its wall, where the ray test answers hits and misses a rounding apart.
class ShadowConeTest : public TracerTest, public ::testing::WithParamInterface<TubeShape> {
  protected:
    ShadowConeTest()
        : tube(GetParam().position, GetParam().axis, nullptr, kPlainWhite, GetParam().tubeRadius,
               GetParam().length) {
        const Vec3 side = std::fabs(tube.axis.x) < 0.9f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        across = normalized(cross(tube.axis, side));
        across2 = cross(tube.axis, across);
        ball = std::sqrt(tube.tubeRadius * tube.tubeRadius + tube.halfLength * tube.halfLength);
    }

    double uniform(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    }
    Vec3 direction() {
        const double z = uniform(-1, 1);
        const double angle = uniform(0, 2 * std::numbers::pi);
        const double across = std::sqrt(1 - z * z);
        return {static_cast<float>(across * std::cos(angle)),
                static_cast<float>(across * std::sin(angle)), static_cast<float>(z)};
    }
    // A light outside the ball, from just outside it to 6 times its radius.
    Vec3 light() { return tube.position + scaled(direction(), ball * uniform(1.001, 6.0)); }
    // A point of the wall (or its rim at the ends), off it radially by up to `off` of the radius.
    Vec3 wallPoint(bool rim, double off) {
        const double angle = uniform(0, 2 * std::numbers::pi);
        const double along = rim ? (uniform(0, 1) < 0.5 ? -1.0 : 1.0) : uniform(-1, 1);
        const double radial = tube.tubeRadius * (1 + uniform(-off, off));
        return tube.position + scaled(tube.axis, along * tube.halfLength) +
               scaled(across, radial * std::cos(angle)) + scaled(across2, radial * std::sin(angle));
    }

    // The shadow ray from `origin` to `lightAt`, as shading casts it: the cone may clear it only
    // where the tube's own test does not block it.
    void check(const Vec3& lightAt, const Vec3& origin) {
        ShadowCone cone;
        cone.build(lightAt, tube);
        const Vec3 toLight = lightAt - origin;
        const float distanceSquared = dot(toLight, toLight);
        const bool blocked = tube.intersectRay(origin, toLight, distanceSquared) < 1.0f;
        const bool cleared = cone.clears({toLight, distanceSquared});
        ASSERT_FALSE(blocked && cleared)
            << "light (" << lightAt.x << ", " << lightAt.y << ", " << lightAt.z << "), origin ("
            << origin.x << ", " << origin.y << ", " << origin.z << ")";
        blockedCount += blocked ? 1 : 0;
        clearedCount += cleared ? 1 : 0;
    }

    Tube tube;
    Vec3 across;
    Vec3 across2;
    double ball = 0.0;
    std::mt19937_64 random{20261223};
    int blockedCount = 0;
    int clearedCount = 0;
};

TEST_P(ShadowConeTest, ClearsOnlyRaysTheTubeDoesNotBlock) {
    constexpr int kRays = 200000;
    for (int i = 0; i < kRays; ++i) {
        const Vec3 lightAt = light();
        const double reach = 4 * ball * uniform(0, 1);
        check(lightAt, tube.position + scaled(direction(), reach));
    }
    // Neither answer is rare: the needle's margin is the widest, the ring the hardest to hit.
    EXPECT_GT(clearedCount, kRays / 10);
    EXPECT_GT(blockedCount, kRays / 100);
}

TEST_P(ShadowConeTest, ClearsNoRayPastTheRimsOrAlongTheWall) {
    constexpr int kRays = 200000;
    for (int i = 0; i < kRays; ++i) {
        const Vec3 lightAt = light();
        // Through a point just off the wall, on to an origin behind it seen from the light.
        const Vec3 through = wallPoint(i % 2 == 0, i % 4 < 2 ? 1e-3 : 1e-6);
        const Vec3 beyond = through - lightAt;
        check(lightAt, lightAt + scaled(beyond, uniform(1.0, 4.0)));
    }
    EXPECT_GT(blockedCount, kRays / 10);
}

TEST_P(ShadowConeTest, ClearsNoRayAlongTheAxis) {
    // Lights on the axis beyond an end, origins about the far end: grazing the inside wall.
    for (int i = 0; i < 20000; ++i) {
        const double beyond = tube.halfLength + ball * uniform(1.001, 3.0);
        const Vec3 lightAt = tube.position + scaled(tube.axis, i % 2 == 0 ? beyond : -beyond);
        const Vec3 origin = wallPoint(true, 0.5) + scaled(tube.axis, uniform(-0.1, 0.1));
        check(lightAt, origin);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShadowConeTest, ::testing::ValuesIn(kShapes), CaseName{});

TEST_F(TracerTest, ConeClearsNothingWithoutAReachOrFromInsideIt) {
    const Sphere sphere({0, 0, 0}, {0, 1, 0}, nullptr, kPlainWhite, 1.0f);
    const Tube tube({0, 0, 0}, {0, 1, 0}, nullptr, kPlainWhite, 0.2f, 1.0f);
    const Tube thin({0, 0, 0}, {0, 1, 0}, nullptr, kPlainWhite, 0.0f, 1.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        const SceneObject& object;
        Vec3 light;
    } cases[] = {
        {"sphere", sphere, {5, 0, 0}},
        {"light within the tube's ball", tube, {0.3f, 0.3f, 0}},
        {"tube of no radius", thin, {5, 0, 0}},
        {"light at NaN", tube, {nan, 0, 0}},
    };
    for (const auto& c : cases) {
        ShadowCone cone;
        cone.build(c.light, c.object);
        // From beyond the light, on the far side from the object: cleared by any cone there is.
        EXPECT_FALSE(cone.clears({{-1, 0, 0}, 1.0f})) << c.name;
    }
    ShadowCone cone;
    cone.build({5, 0, 0}, tube);
    EXPECT_TRUE(cone.clears({{-1, 0, 0}, 1.0f}));
    EXPECT_FALSE(cone.clears({{-1, 0, 0}, nan}));
    EXPECT_FALSE(cone.clears({{-1, 0, 0}, 1e6f})) << "longer than the cone judges";
}

}  // namespace
}  // namespace raytracer
