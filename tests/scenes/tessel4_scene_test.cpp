// Scene 4 as buildScene leaves it, and its camera path: what the scene is made of and what its
// numbers imply (everything inside the blue sphere, a camera that never touches a tube), rather
// than its table once more.
#include "scenes/tessel4_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "raytracer/sphere.h"
#include "raytracer/tube.h"
#include "tests/scenes/scene_fixture.h"

namespace scenes {
namespace {

using raytracer::Vec3;

class Scene4 : public test::BuiltScene {
  protected:
    void SetUp() override { build(tessel4::buildScene); }

    const raytracer::Tube& tube(int slot) const {
        return dynamic_cast<const raytracer::Tube&>(*state.objectSlots[slot]);
    }
    const raytracer::Sphere& sphere() const {
        return dynamic_cast<const raytracer::Sphere&>(*state.objectSlots[10]);
    }
};

float length(const Vec3& v) {
    return std::sqrt(dot(v, v));
}

TEST_F(Scene4, TenGoldenTubesOfOneLengthInSlotOrder) {
    const raytracer::World& world = *state.world;
    ASSERT_EQ(world.objectCount, 11);
    EXPECT_EQ(world.ambient, (Vec3{0.2f, 0.2f, 0.2f}));
    for (int slot = 0; slot < 10; ++slot) {
        SCOPED_TRACE(slot);
        ASSERT_NE(dynamic_cast<raytracer::Tube*>(state.objectSlots[slot].get()), nullptr);
        const raytracer::Tube& t = tube(slot);
        EXPECT_EQ(world.objects[slot], &t);
        EXPECT_EQ(t.enabled, 1);
        EXPECT_NEAR(dot(t.axis, t.axis), 1.0f, 2e-4f);
        EXPECT_EQ(t.length, tube(0).length);
        EXPECT_TRUE(t.tubeRadius == 0.2f || t.tubeRadius == 0.3f) << t.tubeRadius;
        // Gold: red over green over blue, no highlight; they take shadows and cast them.
        EXPECT_GT(t.color.x, t.color.y);
        EXPECT_GT(t.color.y, t.color.z);
        EXPECT_EQ(t.color.x, tube(0).color.x);
        EXPECT_EQ(t.specularColor, (Vec3{0.0f, 0.0f, 0.0f}));
        EXPECT_EQ(t.flags, raytracer::kReceivesShadows);
        EXPECT_EQ(t.specularExponent, 50);
    }
    EXPECT_EQ(tube(0).length, 1.3f);
}

// The last object is a plain sphere around the origin that holds every tube, the light and the
// whole camera path; it takes shadows but casts none and is never seen in a mirror.
TEST_F(Scene4, ABlueSphereHoldsEverythingElse) {
    ASSERT_NE(state.objectSlots[10], nullptr);
    EXPECT_EQ(dynamic_cast<const raytracer::Tube*>(state.objectSlots[10].get()), nullptr);
    const raytracer::Sphere& s = sphere();
    EXPECT_EQ(state.world->objects[10], &s);
    EXPECT_EQ(s.position, (Vec3{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(s.boundingRadius, 9.0f);
    EXPECT_GT(s.color.z, s.color.x);
    EXPECT_EQ(s.flags,
              raytracer::kCastsNoShadow | raytracer::kNotReflected | raytracer::kReceivesShadows);
    for (int slot = 0; slot < 10; ++slot) {
        EXPECT_LT(length(tube(slot).position) + tube(slot).boundingRadius, s.boundingRadius)
            << slot;
    }
    EXPECT_LT(length(state.lightSlots[0]->position), s.boundingRadius);
    for (double t = 0.0; t <= tessel4::kRunningSeconds; t += 0.01) {
        tessel4::animateCamera(state, t);
        ASSERT_LT(length(state.cameraEye), s.boundingRadius) << t;
    }
    for (int slot = 11; slot < kSlotCount; ++slot) {
        EXPECT_EQ(state.objectSlots[slot], nullptr) << slot;
    }
}

TEST_F(Scene4, OneShadowCastingLightWithoutHalo) {
    ASSERT_EQ(state.world->lightCount, 1);
    const raytracer::Light* light = state.lightSlots[0].get();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(state.world->lights[0], light);
    EXPECT_EQ(light->haloRadius, 0.0f);
    EXPECT_EQ(light->flags,
              raytracer::kLightOn | raytracer::kLightIlluminates | raytracer::kLightCastsShadows);
    for (int slot = 1; slot < kSlotCount; ++slot) {
        EXPECT_EQ(state.lightSlots[slot], nullptr) << slot;
    }
}

TEST_F(Scene4, CameraCirclesInsideTheSphereBobbingUpAndDown) {
    tessel4::animateCamera(state, 0.0);
    EXPECT_EQ(state.cameraEye, (Vec3{-1.0f, 0.5f, -5.0f}));
    // A quarter of the way round, x is -1 + 5 and z is 0, while y is about 2 * 0.454 + 0.5 = 1.41.
    tessel4::animateCamera(state, M_PI / 2);
    test::expectNear(state.cameraEye,
                     {4.0f, static_cast<float>(2 * std::sin(0.15 * M_PI) + 0.5), 0.0f},
                     "a quarter turn");
    // Both start beyond the expected heights, so the first sample replaces them.
    float lowest = 10.0f;
    float highest = -10.0f;
    for (double t = 0.0; t <= tessel4::kRunningSeconds; t += 0.01) {
        tessel4::animateCamera(state, t);
        const Vec3& eye = state.cameraEye;
        // On the circle |x| is at most 6, and with a height of 2.5 that gives sqrt(36 + 6.25) =
        // 6.5, within the sphere's radius of 9.
        ASSERT_LE(std::sqrt(dot(eye, eye)), 6.5f) << t;
        // The height is left out to measure the distance from the vertical line x = -1, z = 0,
        // which must stay 5 throughout.
        const Vec3 fromAxis{eye.x + 1.0f, 0.0f, eye.z};
        ASSERT_NEAR(std::sqrt(dot(fromAxis, fromAxis)), 5.0f, 1e-5f) << t;
        lowest = std::min(lowest, eye.y);
        highest = std::max(highest, eye.y);
    }
    // The bob goes 2 either side of 0.5. Steps of 0.01 can miss the exact turning points, hence
    // the tolerance, and the run must last long enough to reach both.
    EXPECT_NEAR(lowest, -1.5f, 1e-3f);
    EXPECT_NEAR(highest, 2.5f, 1e-3f);
}

// Flying among the tubes, the eye never enters one: at every moment of the run it lies beyond
// each tube's ends or outside its wall.
TEST_F(Scene4, CameraNeverTouchesATube) {
    for (double t = 0.0; t <= tessel4::kRunningSeconds; t += 0.01) {
        tessel4::animateCamera(state, t);
        for (int slot = 0; slot < 10; ++slot) {
            const raytracer::Tube& wall = tube(slot);
            const Vec3 offset = state.cameraEye - wall.position;
            const float along = dot(offset, wall.axis);
            const float across = length(offset - wall.axis * along);
            ASSERT_TRUE(std::fabs(along) > wall.halfLength || across > wall.tubeRadius)
                << "tube " << slot << " at " << t << " s";
        }
    }
}

}  // namespace
}  // namespace scenes
