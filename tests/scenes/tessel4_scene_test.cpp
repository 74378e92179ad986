// Scene 4 as buildScene leaves it, and its camera path.
#include "scenes/tessel4_scene.h"

#include <gtest/gtest.h>

#include <cmath>

#include "raytracer/sphere.h"
#include "raytracer/tube.h"
#include "tests/scenes/scene_fixture.h"

namespace scenes {
namespace {

using raytracer::Vec3;

struct TubeCase {
    Vec3 position;
    Vec3 axis;  // before normalisation
    float tubeRadius;
};

const TubeCase kTubes[] = {
    {{2.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, 0.2f},
    {{0.3f, 2.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, 0.2f},
    {{3.0f, 1.0f, 2.0f}, {0.0f, 0.0f, 1.0f}, 0.2f},
    {{-2.0f, 1.0f, -1.0f}, {1.0f, 0.0f, 0.0f}, 0.2f},
    {{1.2f, 1.0f, 0.5f}, {0.0f, 1.0f, 0.0f}, 0.3f},
    {{3.0f, -1.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, 0.3f},
    {{-1.0f, 3.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, 0.3f},
    {{1.0f, -1.5f, -1.0f}, {1.0f, -1.0f, 1.0f}, 0.3f},
    {{-2.0f, -0.2f, 0.4f}, {-1.0f, 1.0f, 1.0f}, 0.3f},
    {{-0.4f, 1.0f, -0.1f}, {1.0f, 1.0f, -1.0f}, 0.3f},
};

class Scene4 : public test::BuiltScene {
  protected:
    void SetUp() override { build(tessel4::buildScene); }
};

TEST_F(Scene4, TenGoldenTubesInSlotOrder) {
    const raytracer::World& world = *state.world;
    ASSERT_EQ(world.objectCount, 11);
    EXPECT_EQ(world.ambient, (Vec3{0.2f, 0.2f, 0.2f}));
    for (int slot = 0; slot < 10; ++slot) {
        SCOPED_TRACE(slot);
        const auto* tube = dynamic_cast<raytracer::Tube*>(state.objectSlots[slot].get());
        ASSERT_NE(tube, nullptr);
        EXPECT_EQ(world.objects[slot], tube);
        EXPECT_EQ(tube->enabled, 1);
        EXPECT_EQ(tube->position, kTubes[slot].position);
        const Vec3& a = kTubes[slot].axis;
        test::expectNear(tube->axis, a * (1.0f / std::sqrt(dot(a, a))), "axis");
        EXPECT_EQ(tube->tubeRadius, kTubes[slot].tubeRadius);
        EXPECT_EQ(tube->length, 1.3f);
        EXPECT_EQ(tube->color, (Vec3{1.5f, 1.3f, slot == 0 ? 0.5f : 0.51f}));
        EXPECT_EQ(tube->specularColor, (Vec3{0.0f, 0.0f, 0.0f}));
        EXPECT_EQ(tube->flags, raytracer::kReceivesShadows);
        EXPECT_EQ(tube->specularExponent, 50);
    }
}

TEST_F(Scene4, BlueSphereEnclosesThemShadowingNothingAndUnreflected) {
    const auto* sphere = dynamic_cast<raytracer::Sphere*>(state.objectSlots[10].get());
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(dynamic_cast<const raytracer::Tube*>(sphere), nullptr);
    EXPECT_EQ(state.world->objects[10], sphere);
    EXPECT_EQ(sphere->position, (Vec3{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(sphere->boundingRadius, 9.0f);
    EXPECT_EQ(sphere->color, (Vec3{0.5f, 0.6f, 1.0f}));
    EXPECT_EQ(sphere->specularColor, (Vec3{13.0f, 13.0f, 13.0f}));
    EXPECT_EQ(sphere->flags,
              raytracer::kCastsNoShadow | raytracer::kNotReflected | raytracer::kReceivesShadows);
    for (int slot = 11; slot < kSlotCount; ++slot) {
        EXPECT_EQ(state.objectSlots[slot], nullptr) << slot;
    }
}

TEST_F(Scene4, OneShadowCastingLightWithoutHalo) {
    ASSERT_EQ(state.world->lightCount, 1);
    const raytracer::Light* light = state.lightSlots[0].get();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(state.world->lights[0], light);
    EXPECT_EQ(light->position, (Vec3{0.5f, -0.3f, 0.0f}));
    EXPECT_EQ(light->color, (Vec3{2.2f, 2.0f, 2.0f}));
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
    tessel4::animateCamera(state, M_PI / 2);
    test::expectNear(state.cameraEye,
                     {4.0f, static_cast<float>(2 * std::sin(0.15 * M_PI) + 0.5), 0.0f},
                     "a quarter turn");
    float lowest = 10.0f;
    float highest = -10.0f;
    for (double t = 0.0; t <= tessel4::kRunningSeconds; t += 0.01) {
        tessel4::animateCamera(state, t);
        const Vec3& eye = state.cameraEye;
        ASSERT_LE(std::sqrt(dot(eye, eye)), 6.5f) << t;
        const Vec3 fromAxis{eye.x + 1.0f, 0.0f, eye.z};
        ASSERT_NEAR(std::sqrt(dot(fromAxis, fromAxis)), 5.0f, 1e-5f) << t;
        lowest = std::min(lowest, eye.y);
        highest = std::max(highest, eye.y);
    }
    EXPECT_NEAR(lowest, -1.5f, 1e-3f);
    EXPECT_NEAR(highest, 2.5f, 1e-3f);
}

}  // namespace
}  // namespace scenes
