/*
 * Checks how a Light registers with its World, how the halo radius drives its flags, and how the
 * halo interval follows from the current ray. No frame is rendered, so the tests set the ray and
 * the vector to the light by hand.
 */
#include "raytracer/light.h"

#include "tests/raytracer/tracer_fixture.h"

namespace raytracer {
namespace {

using LightTest = TracerTest;

TEST_F(LightTest, NewLightIsTheLastEntryWithNothingSet) {
    World world(80, 50);
    const Light first({0, 0, 0}, &world, {1, 1, 1});
    const Light second({1, 2, 3}, &world, {2, 0, 0});
    EXPECT_EQ(world.lightCount, 2);
    EXPECT_EQ(world.lights[1], &second);
    EXPECT_EQ(second.world, &world);
    EXPECT_EQ(second.position, (Vec3{1, 2, 3}));
    EXPECT_EQ(second.color, (Vec3{2, 0, 0}));
    EXPECT_EQ(second.flags, 0u);
    EXPECT_EQ(second.haloRadius, 0.0f);
}

struct HaloRadiusCase {
    std::uint32_t flags;
    float radius;
    std::uint32_t expectedFlags;
};

// A radius above 0 sets 0x10, and zero or less clears it: 0x1D with -1 becomes 0xD. The radius is
// stored as given, even when negative.
TEST_F(LightTest, HaloRadiusSwitchesOnlyTheHaloBit) {
    World world(80, 50);
    for (const HaloRadiusCase& c :
         {HaloRadiusCase{0x1, 0.06f, 0x11}, HaloRadiusCase{0x15, 0.0f, 0x5},
          HaloRadiusCase{0x1D, -1.0f, 0xD}, HaloRadiusCase{0x11, 0.5f, 0x11}}) {
        Light light({0, 0, 0}, &world, {1, 1, 1});
        light.flags = c.flags;
        light.setHaloRadius(c.radius);
        EXPECT_EQ(light.flags, c.expectedFlags) << c.flags << " " << c.radius;
        EXPECT_EQ(light.haloRadius, c.radius);
    }
}

TEST_F(LightTest, HaloIntervalRunsFromTheEyeToTheClosestApproach) {
    World world(80, 50);
    Light light({0, 0, 3}, &world, {1, 1, 1});
    // The closest approach is the dot product with the unit ray: 0.8 * 3 = 2.4.
    light.toLight = {0, 0, 3};
    world.rayDirUnit = {0.6f, 0.0f, 0.8f};
    light.updateHaloInterval();
    EXPECT_FLOAT_EQ(light.closestApproach, 2.4f);
    EXPECT_EQ(light.haloStart, 0.0f);
    EXPECT_EQ(light.haloEnd, light.closestApproach);

    // Behind the eye: left negative, an empty interval.
    light.toLight = {0, 0, -3};
    light.updateHaloInterval();
    EXPECT_FLOAT_EQ(light.haloEnd, -2.4f);
}

}  // namespace
}  // namespace raytracer
