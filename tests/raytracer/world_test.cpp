#include "raytracer/world.h"

#include <memory>
#include <vector>

#include "raytracer/light.h"
#include "raytracer/sphere.h"
#include "tests/raytracer/tracer_fixture.h"

namespace raytracer {
namespace {

class RegistryTest : public TracerTest {
  protected:
    Sphere* newSphere() {
        spheres.push_back(std::make_unique<Sphere>(Vec3{}, Vec3{0, 1, 0}, &world,
                                                   Material{Vec3{}, Vec3{}, 0u}, 1.0f));
        return spheres.back().get();
    }

    // Copies just the first objectCount entries; slots past the count do not belong to the list.
    std::vector<SceneObject*> registry() const {
        return {world.objects.begin(), world.objects.begin() + world.objectCount};
    }

    World world{320, 200};
    std::vector<std::unique_ptr<Sphere>> spheres;
};

TEST(WorldTest, ConstructorSetsDefaults) {
    const World world(320, 200);
    EXPECT_EQ(world.width, 320);
    EXPECT_EQ(world.height, 200);
    EXPECT_EQ(world.sizeChanged, 1);
    EXPECT_EQ(world.maxDepth, 2);
    EXPECT_EQ(world.objectCount, 0);
    EXPECT_EQ(world.lightCount, 0);
    EXPECT_EQ(world.ambient, (Vec3{0.1f, 0.1f, 0.1f}));
    EXPECT_EQ(world.background, (Vec3{0.0f, 0.0f, 0.0f}));
}

TEST(WorldTest, EmptyGridRaisesNoSizeChange) {
    EXPECT_EQ(World(0, 0).sizeChanged, 0);
}

TEST(WorldTest, SetSizeRaisesTheFlagOnlyOnAChange) {
    World world(320, 200);
    // The constructor has already raised the flag; clearing it lets the next check show that
    // setSize raised it.
    world.sizeChanged = 0;
    world.setSize(80, 50);
    EXPECT_EQ(world.sizeChanged, 1);
    EXPECT_EQ(world.width, 80);
    EXPECT_EQ(world.height, 50);
    world.sizeChanged = 0;
    world.setSize(80, 50);
    EXPECT_EQ(world.sizeChanged, 0);
}

TEST_F(RegistryTest, ConstructionRegistersEachObjectOnceInOrder) {
    SceneObject* first = newSphere();
    SceneObject* second = newSphere();
    EXPECT_EQ(registry(), (std::vector<SceneObject*>{first, second}));
    EXPECT_EQ(first->world, &world);
}

TEST_F(RegistryTest, AddingARegisteredObjectChangesNothing) {
    SceneObject* first = newSphere();
    SceneObject* second = newSphere();
    // True means that the object is in the list, not that it was added by this call.
    EXPECT_TRUE(world.addObject(first));
    EXPECT_EQ(registry(), (std::vector<SceneObject*>{first, second}));
}

TEST_F(RegistryTest, AttachingAgainMovesToTheEnd) {
    SceneObject* first = newSphere();
    SceneObject* second = newSphere();
    SceneObject* third = newSphere();
    // The object gives up its old slot before it is appended: 1, 2, 3 becomes 2, 3, 1 with no
    // duplicate.
    first->attach(&world);
    EXPECT_EQ(registry(), (std::vector<SceneObject*>{second, third, first}));
}

TEST_F(RegistryTest, AttachingToAnotherWorldLeavesTheFirst) {
    SceneObject* first = newSphere();
    SceneObject* second = newSphere();
    World other(80, 50);
    EXPECT_TRUE(first->attach(&other));
    EXPECT_EQ(registry(), (std::vector<SceneObject*>{second}));
    EXPECT_EQ(other.objectCount, 1);
    EXPECT_EQ(other.objects[0], first);
    EXPECT_EQ(first->world, &other);
}

TEST_F(RegistryTest, RemovingKeepsTheOthersInOrder) {
    SceneObject* first = newSphere();
    SceneObject* second = newSphere();
    SceneObject* third = newSphere();
    world.removeObject(second);
    EXPECT_EQ(registry(), (std::vector<SceneObject*>{first, third}));
    // The object is no longer listed, so a second removal must leave the others alone.
    world.removeObject(second);
    EXPECT_EQ(registry(), (std::vector<SceneObject*>{first, third}));
}

TEST_F(RegistryTest, FullRegistryRefusesAnObject) {
    for (int i = 0; i < kRegistrySize; ++i) {
        newSphere();
    }
    const std::vector<SceneObject*> full = registry();
    Sphere* extra = newSphere();
    EXPECT_EQ(world.objectCount, kRegistrySize);
    EXPECT_EQ(registry(), full);
    // A constructor returns nothing, so a null world is how a refused object shows itself.
    EXPECT_EQ(extra->world, nullptr);
    EXPECT_FALSE(extra->attach(&world));
    // A registered object still moves to the end.
    EXPECT_TRUE(full.front()->attach(&world));
    EXPECT_EQ(world.objects[kRegistrySize - 1], full.front());
}

TEST_F(RegistryTest, LightsAppendWithoutDuplicateTestUpToTheLimit) {
    Light first({0, 0, 0}, &world, {1, 1, 1});
    // Constructing the light has registered it already; this second entry brings the count to 2.
    EXPECT_TRUE(world.addLight(&first));
    EXPECT_EQ(world.lightCount, 2);
    EXPECT_EQ(world.lights[0], &first);
    EXPECT_EQ(world.lights[1], &first);
    std::vector<std::unique_ptr<Light>> more;
    // Progress depends on the Light constructor registering itself, as nothing else here raises
    // lightCount.
    while (world.lightCount < kRegistrySize) {
        more.push_back(std::make_unique<Light>(Vec3{}, &world, Vec3{}));
    }
    EXPECT_EQ(world.lights[kRegistrySize - 1], more.back().get());
    EXPECT_FALSE(world.addLight(&first));
    Light refused({0, 0, 0}, &world, {1, 1, 1});
    EXPECT_EQ(world.lightCount, kRegistrySize);
    EXPECT_EQ(world.lights[kRegistrySize - 1], more.back().get());
}

TEST_F(RegistryTest, NewObjectStartsDisabledWithItsMaterial) {
    const Sphere sphere({1, 2, 3}, {0, 2, 0}, &world, {{0.5f, 0, 0}, {1, 1, 1}, kReflective}, 0.3f);
    EXPECT_NEAR(sphere.axis.y, 1.0f, 4e-5f);
    EXPECT_EQ(sphere.axis.x, 0.0f);
    EXPECT_EQ(sphere.axis.z, 0.0f);
    EXPECT_EQ(sphere.position, (Vec3{1, 2, 3}));
    EXPECT_EQ(sphere.color, (Vec3{0.5f, 0, 0}));
    EXPECT_EQ(sphere.flags, kReflective);
    EXPECT_EQ(sphere.specularExponent, 50);
    EXPECT_EQ(sphere.enabled, 0);
    EXPECT_EQ(sphere.frameState, 0);
    EXPECT_EQ(sphere.depthKey, 0.0f);
    EXPECT_EQ(sphere.boundingRadius, 0.3f);
    EXPECT_EQ(sphere.boundingRadiusSquared, 0.3f * 0.3f);
    EXPECT_EQ(sphere.inverseBoundingRadius, 1.0f / 0.3f);
}

}  // namespace
}  // namespace raytracer
