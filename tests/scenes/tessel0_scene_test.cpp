// Scene 0 as buildScene leaves it, and its camera path: what the scene is made of and how it is
// laid out, rather than its table once more.
#include "scenes/tessel0_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "raytracer/torus.h"
#include "raytracer/tube.h"
#include "tests/scenes/scene_fixture.h"

namespace scenes {
namespace {

using raytracer::Vec3;

class Scene0 : public test::BuiltScene {
  protected:
    void SetUp() override { build(tessel0::buildScene); }

    std::vector<const raytracer::Tube*> tubes() const {
        std::vector<const raytracer::Tube*> found;
        for (int i = 0; i < state.world->objectCount; ++i) {
            if (const auto* tube = dynamic_cast<const raytracer::Tube*>(state.world->objects[i])) {
                found.push_back(tube);
            }
        }
        return found;
    }
};

TEST_F(Scene0, WorldHasTheDisplaysSizeAndTheBrighterAmbient) {
    EXPECT_EQ(state.world->width, 320);
    EXPECT_EQ(state.world->height, 200);
    EXPECT_EQ(state.world->ambient, (Vec3{0.2f, 0.2f, 0.2f}));
}

// Slots may have gaps, but the world's list has none: slots 0 to 5 are entries 0 to 5, while slots
// 7 and 8 are entries 6 and 7. Asserting the count of 8 first keeps the index within the
// registered entries.
TEST_F(Scene0, RegistryFollowsTheSlotsSkippingTheEmptySixth) {
    const raytracer::World& world = *state.world;
    ASSERT_EQ(world.objectCount, 8);
    int registered = 0;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (slot == 6 || slot > 8) {
            EXPECT_EQ(state.objectSlots[slot], nullptr) << slot;
        } else {
            // The index advances only on a filled slot, which is what closes the gap. Both sides
            // have to be the same object, not an equal copy.
            EXPECT_EQ(world.objects[registered++], state.objectSlots[slot].get()) << slot;
        }
    }
}

// Six strokes of one thickness and two equal rings, all of the one mirror material; the rings
// alone shadow themselves.
TEST_F(Scene0, SixEqualStrokesAndTwoEqualRingsOfOneMirror) {
    const raytracer::World& world = *state.world;
    const raytracer::SceneObject& first = *world.objects[0];
    int tori = 0;
    const raytracer::Torus* ring = nullptr;
    for (int i = 0; i < world.objectCount; ++i) {
        SCOPED_TRACE(i);
        const raytracer::SceneObject& object = *world.objects[i];
        EXPECT_EQ(object.enabled, 1);
        EXPECT_EQ(object.world, &world);
        EXPECT_EQ(object.color, first.color);
        EXPECT_EQ(object.specularColor, first.specularColor);
        EXPECT_EQ(object.specularExponent, 50);
        const std::uint32_t mirror = raytracer::kReflective | raytracer::kReceivesShadows;
        EXPECT_EQ(object.flags & ~raytracer::kSelfShadowing, mirror);
        if (const auto* torus = dynamic_cast<const raytracer::Torus*>(&object)) {
            ++tori;
            EXPECT_NE(object.flags & raytracer::kSelfShadowing, 0u);
            EXPECT_GT(torus->majorRadius, torus->minorRadius) << "a ring with a hole";
            if (ring != nullptr) {
                EXPECT_EQ(torus->majorRadius, ring->majorRadius);
                EXPECT_EQ(torus->minorRadius, ring->minorRadius);
            }
            ring = torus;
        } else {
            EXPECT_EQ(object.flags & raytracer::kSelfShadowing, 0u);
        }
    }
    EXPECT_EQ(tori, 2);
    const std::vector<const raytracer::Tube*> strokes = tubes();
    ASSERT_EQ(strokes.size(), 6u);
    for (const raytracer::Tube* tube : strokes) {
        EXPECT_EQ(tube->tubeRadius, strokes[0]->tubeRadius);
        EXPECT_GT(tube->length, 0.0f);
    }
    EXPECT_EQ(first.color, (Vec3{1.0f, 1.0f, 1.2f}));
    EXPECT_EQ(first.specularColor, (Vec3{8.0f, 8.0f, 8.0f}));
}

// The word is written in the plane z = 0, which the camera faces: every stroke lies in it, every
// ring faces the camera, and every light shines from it.
TEST_F(Scene0, TheWordLiesInThePlaneTheCameraFaces) {
    const raytracer::World& world = *state.world;
    for (int i = 0; i < world.objectCount; ++i) {
        SCOPED_TRACE(i);
        const raytracer::SceneObject& object = *world.objects[i];
        EXPECT_EQ(object.position.z, 0.0f);
        if (dynamic_cast<const raytracer::Torus*>(&object) != nullptr) {
            EXPECT_EQ(object.axis.x, 0.0f);
            EXPECT_EQ(object.axis.y, 0.0f);
            EXPECT_GT(object.axis.z, 0.0f);
        } else {
            EXPECT_EQ(object.axis.z, 0.0f);
            EXPECT_NEAR(dot(object.axis, object.axis), 1.0f, 2e-4f);
        }
    }
    for (int i = 0; i < world.lightCount; ++i) {
        EXPECT_EQ(world.lights[i]->position.z, 0.0f) << i;
    }
}

// One warm light illuminates; eight smaller bluish halos only glow, each at the end of a stroke.
TEST_F(Scene0, OneWarmLightIlluminatesAndEightBluishHalosGlowAtTheStrokesEnds) {
    const raytracer::World& world = *state.world;
    ASSERT_EQ(world.lightCount, 9);
    const raytracer::Light& warm = *state.lightSlots[0];
    EXPECT_EQ(world.lights[0], &warm);
    EXPECT_EQ(warm.flags,
              raytracer::kLightOn | raytracer::kLightHalo | raytracer::kLightIlluminates);
    EXPECT_GT(warm.color.x, warm.color.z);
    const std::vector<const raytracer::Tube*> strokes = tubes();
    for (int slot = 1; slot < kSlotCount; ++slot) {
        SCOPED_TRACE(slot);
        const raytracer::Light* light = state.lightSlots[slot].get();
        if (slot > 8) {
            EXPECT_EQ(light, nullptr);
            continue;
        }
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(world.lights[slot], light);
        EXPECT_EQ(light->flags, raytracer::kLightOn | raytracer::kLightHalo);
        EXPECT_GT(light->color.z, light->color.x);
        EXPECT_EQ(light->color, state.lightSlots[1]->color);
        EXPECT_EQ(light->haloRadius, state.lightSlots[1]->haloRadius);
        EXPECT_LT(light->haloRadius, warm.haloRadius);
        float nearestEnd = 1e9f;
        for (const raytracer::Tube* tube : strokes) {
            for (const float side : {-1.0f, 1.0f}) {
                const Vec3 end = tube->position + tube->axis * (side * tube->halfLength);
                const Vec3 off = light->position - end;
                nearestEnd = std::min(nearestEnd, std::sqrt(dot(off, off)));
            }
        }
        EXPECT_LT(nearestEnd, strokes[0]->tubeRadius);
    }
}

// The eye jumps 0.3 back along -z each whole second, from (-0.5, 0, -1), looking at the origin.
TEST_F(Scene0, CameraBacksAwayAlongMinusZ) {
    for (const std::int32_t seconds : {0, 1, 2, 10, 59, 1000}) {
        state.cameraTarget = {0.0f, 0.0f, 0.0f};
        tessel0::animateCamera(state, seconds);
        EXPECT_EQ(state.cameraEye.x, -0.5f) << seconds;
        EXPECT_EQ(state.cameraEye.y, 0.0f) << seconds;
        EXPECT_FLOAT_EQ(state.cameraEye.z, -1.0f - 0.3f * static_cast<float>(seconds)) << seconds;
        EXPECT_EQ(state.cameraTarget, (Vec3{0.0f, 0.0f, 0.0f}));
    }
    tessel0::animateCamera(state, 0);
    EXPECT_EQ(state.cameraEye, (Vec3{-0.5f, 0.0f, -1.0f}));
    tessel0::animateCamera(state, 1000);
    EXPECT_EQ(state.cameraEye, (Vec3{-0.5f, 0.0f, -301.0f}));
}

}  // namespace
}  // namespace scenes
