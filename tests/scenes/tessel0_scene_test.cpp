// Scene 0 as buildScene leaves it, and its camera path.
#include "scenes/tessel0_scene.h"

#include <gtest/gtest.h>

#include "raytracer/torus.h"
#include "raytracer/tube.h"
#include "tests/scenes/scene_fixture.h"

namespace scenes {
namespace {

using raytracer::Vec3;

constexpr std::uint32_t kTubeFlags = 0x0000000C;   // reflective, receives shadows
constexpr std::uint32_t kTorusFlags = 0x4000000C;  // and self-shadowing

// What one filled slot should hold. The torus flag picks the class to expect and with it the
// meaning of the two sizes.
struct ObjectCase {
    int slot;
    bool torus;
    Vec3 position;
    Vec3 axis;    // unit
    float size1;  // tube radius or major radius
    float size2;  // length or minor radius
};

// Slot 6 has no row because it stays empty. The slanted axis of slot 4 is (-0.5, 0.8) brought to
// unit length: divided by about 0.9434 it gives about (-0.53, 0.848).
const ObjectCase kObjects[] = {
    {0, false, {-1.8f, 0.2f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.1f, 1.4f},
    {1, false, {-1.8f, 0.9f, 0.0f}, {1.0f, 0.0f, 0.0f}, 0.1f, 1.0f},
    {2, false, {-1.0f, -0.1f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.1f, 1.0f},
    {3, true, {-0.6f, 0.4f, 0.0f}, {0.0f, 0.0f, 1.0f}, 0.4f, 0.1f},
    {4, false, {-0.3f, -0.3f, 0.0f}, {-0.52999894f, 0.8479983f, 0.0f}, 0.1f, 0.8f},
    {5, false, {0.3f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.1f, 1.0f},
    {7, false, {0.8f, -0.1f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.1f, 1.0f},
    {8, true, {1.2f, 0.4f, 0.0f}, {0.0f, 0.0f, 1.0f}, 0.4f, 0.1f},
};

// GoogleTest makes a new fixture object for each test, so every test starts from a newly built
// scene and may change its state freely.
class Scene0 : public test::BuiltScene {
  protected:
    void SetUp() override { build(tessel0::buildScene); }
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

TEST_F(Scene0, ObjectsAreTheTablesTubesAndTori) {
    for (const ObjectCase& expected : kObjects) {
        SCOPED_TRACE(expected.slot);
        raytracer::SceneObject* object = state.objectSlots[expected.slot].get();
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->enabled, 1);
        EXPECT_EQ(object->world, state.world.get());
        EXPECT_EQ(object->position, expected.position);
        // The axis gets a tolerance because the constructor normalises it, which can leave a small
        // rounding error; the position is compared without one.
        test::expectNear(object->axis, expected.axis, "axis");
        EXPECT_EQ(object->color, (Vec3{1.0f, 1.0f, 1.2f}));
        EXPECT_EQ(object->specularColor, (Vec3{8.0f, 8.0f, 8.0f}));
        EXPECT_EQ(object->specularExponent, 50);
        EXPECT_EQ(object->flags, expected.torus ? kTorusFlags : kTubeFlags);
        if (expected.torus) {
            // The cast gives null for an object of another class, so the assertion after it also
            // proves that the slot holds a torus.
            const auto* torus = dynamic_cast<raytracer::Torus*>(object);
            ASSERT_NE(torus, nullptr);
            EXPECT_EQ(torus->majorRadius, expected.size1);
            EXPECT_EQ(torus->minorRadius, expected.size2);
        } else {
            const auto* tube = dynamic_cast<raytracer::Tube*>(object);
            ASSERT_NE(tube, nullptr);
            EXPECT_EQ(tube->tubeRadius, expected.size1);
            EXPECT_EQ(tube->length, expected.size2);
        }
    }
}

// The lights fill slots 0 to 8 without a gap, so here the slot number is also the index in the
// world's list, unlike for the objects.
TEST_F(Scene0, OneWarmLightIlluminatesAndEightBluishHalosOnlyGlow) {
    const Vec3 positions[] = {{0.3f, 0.9f, 0.0f},  {-1.8f, -0.5f, 0.0f}, {-1.3f, 0.9f, 0.0f},
                              {-2.3f, 0.9f, 0.0f}, {-1.0f, -0.6f, 0.0f}, {-0.1f, -0.62f, 0.0f},
                              {0.3f, -0.5f, 0.0f}, {0.3f, 0.5f, 0.0f},   {0.8f, -0.6f, 0.0f}};
    const raytracer::World& world = *state.world;
    ASSERT_EQ(world.lightCount, 9);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        SCOPED_TRACE(slot);
        const raytracer::Light* light = state.lightSlots[slot].get();
        if (slot > 8) {
            EXPECT_EQ(light, nullptr);
            continue;
        }
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(world.lights[slot], light);
        EXPECT_EQ(light->position, positions[slot]);
        // Slot 0 alone is the warm light. Its flags differ from those of the others in the single
        // bit 0x4, as 0x15 is 0x11 + 0x4; its halo is also wider and its colour leans to red
        // instead of blue.
        const bool warm = slot == 0;
        EXPECT_EQ(light->flags, warm ? 0x15u : 0x11u);
        EXPECT_EQ(light->haloRadius, warm ? 0.1f : 0.06f);
        EXPECT_EQ(light->color, warm ? (Vec3{1.4f, 1.2f, 1.0f}) : (Vec3{0.5f, 1.0f, 1.5f}));
    }
}

struct CameraCase {
    std::int32_t seconds;
    Vec3 eye;
};

// The eye keeps x = -0.5 and y = 0, while z is -1 - 0.3 * seconds: 10 s give -1 - 3 = -4. The case
// of 1000 s, at -301, shows that the path has no limit up to there and does not wrap round.
TEST_F(Scene0, CameraBacksAwayAlongMinusZ) {
    const CameraCase cases[] = {{0, {-0.5f, 0.0f, -1.0f}},
                                {1, {-0.5f, 0.0f, -1.3f}},
                                {10, {-0.5f, 0.0f, -4.0f}},
                                {1000, {-0.5f, 0.0f, -301.0f}}};
    for (const CameraCase& c : cases) {
        // Set again for each case, so that a target changed by one call cannot carry over into the
        // next.
        state.cameraTarget = {0.0f, 0.0f, 0.0f};
        tessel0::animateCamera(state, c.seconds);
        EXPECT_EQ(state.cameraEye, c.eye) << c.seconds;
        EXPECT_EQ(state.cameraTarget, (Vec3{0.0f, 0.0f, 0.0f}));
    }
}

}  // namespace
}  // namespace scenes
