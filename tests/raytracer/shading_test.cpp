#include "raytracer/shading.h"

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "raytracer/frame_render.h"
#include "raytracer/light.h"
#include "raytracer/sphere.h"
#include "raytracer/torus.h"
#include "raytracer/tube.h"
#include "tests/raytracer/tracer_fixture.h"

namespace raytracer {
namespace {

constexpr Vec3 kSurfaceColor{0.5f, 0.25f, 1.0f};
constexpr Vec3 kSpecular{0.2f, 0.4f, 0.6f};
constexpr Vec3 kWhite{1, 1, 1};

// Shading of the point (0, 0, -1) of a unit sphere at the origin, facing the eye at (0, 0, -5).
class ShadeTest : public TracerTest {
  protected:
    // With kSurfaceColor this ambient gives (0.1, 0.05, 0.2), the floor that unlit and shadowed
    // points must match exactly.
    ShadeTest() {
        aimAtOrigin(world, {0, 0, -5});
        world.ambient = {0.2f, 0.2f, 0.2f};
    }

    // Builds an object of the given type, enables it and keeps it alive in `objects`. The returned
    // pointer is not owning and stays valid as the vector grows, because the vector moves the
    // unique_ptrs and not the objects.
    template <typename Object, typename... Args>
    Object* add(Args&&... args) {
        auto object = std::make_unique<Object>(std::forward<Args>(args)...);
        // Taken before the move below, which leaves `object` null.
        Object* raw = object.get();
        raw->enabled = 1;
        objects.push_back(std::move(object));
        return raw;
    }

    Sphere* addSphere(const Vec3& position, float radius, std::uint32_t flags,
                      const Vec3& color = kSurfaceColor) {
        return add<Sphere>(position, Vec3{0, 1, 0}, &world, Material{color, kSpecular, flags},
                           radius);
    }

    // The default flags let the light cast shadows, so whether a point can be shadowed is then up
    // to the surface's own flags.
    Light* addLight(const Vec3& position, const Vec3& color = kWhite,
                    std::uint32_t flags = kLightOn | kLightIlluminates | kLightCastsShadows) {
        lights.push_back(std::make_unique<Light>(position, &world, color));
        lights.back()->flags = flags;
        return lights.back().get();
    }

    // Builds the frame's lists, then shades `object` at `point` seen along `direction`.
    Vec3 shadeAt(const SceneObject* object, const Vec3& point, const Vec3& direction = {0, 0, 1},
                 int depthLeft = 2) {
        // Done on each call, so that objects added or flags changed since the last one take
        // effect.
        beginFrame(world, image.data());
        world.depthLeft = depthLeft;
        const Vec3 color = shade(world, indexOf(object), point, direction);
        // Reflections go down a level at a time; the counter must come back as it was, or whatever
        // is shaded next would start with too few levels.
        EXPECT_EQ(world.depthLeft, depthLeft);
        return color;
    }

    // shade() takes a position in the active list, which is not the order of creation, so the
    // object is looked up by address. Valid only after beginFrame has filled the list. An object
    // not found fails the test without stopping it, and 0 is returned just to carry on.
    int indexOf(const SceneObject* object) const {
        for (int i = 0; i < world.activeCount; ++i) {
            if (world.activeObjects[i] == object) {
                return i;
            }
        }
        ADD_FAILURE() << "not active";
        return 0;
    }

    // The colour of a point that no light reaches. Tests compare with it by exact equality, so an
    // unlit point may not pick up even a rounding's worth of light.
    Vec3 ambientOf(const SceneObject* object) const { return object->color * world.ambient; }

    // Declared before the objects and lights that are given its address: members are destroyed in
    // reverse order, so the world outlives them.
    World world{80, 50};
    std::vector<std::unique_ptr<SceneObject>> objects;
    std::vector<std::unique_ptr<Light>> lights;
    std::array<std::uint8_t, 80 * 50 * 4> image{};
};

void expectNear(const Vec3& actual, const Vec3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Allows four units in the last place, since the expected colours are multiplied out here and may
// round differently from shade()'s own sums.
void expectFloatEq(const Vec3& actual, const Vec3& expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
}

// The light is 2 away, so its strength is 1 / (2 * 2) = 0.25, and light, normal and eye lie on one
// line, so diffuse and highlight are both at full strength. In x: 0.5 * 0.2 + 0.5 * 0.25 + 0.2 *
// 0.25 = 0.275.
TEST_F(ShadeTest, NormalIncidenceAtDistanceTwo) {
    const Sphere* sphere = addSphere({0, 0, 0}, 1.0f, 0);
    addLight({0, 0, -3});
    expectNear(shadeAt(sphere, {0, 0, -1}),
               kSurfaceColor * world.ambient + kSurfaceColor * 0.25f + kSpecular * 0.25f, 1e-3f);
}

// A black surface loses its ambient and diffuse parts, leaving the highlight (0.05, 0.1, 0.15):
// kSpecular is not multiplied by the surface colour.
TEST_F(ShadeTest, BlackSurfaceStillShowsItsHighlight) {
    const Sphere* sphere = addSphere({0, 0, 0}, 1.0f, 0, {0, 0, 0});
    addLight({0, 0, -3});
    expectNear(shadeAt(sphere, {0, 0, -1}), kSpecular * 0.25f, 1e-3f);
}

TEST_F(ShadeTest, BlackLightAddsNothing) {
    const Sphere* sphere = addSphere({0, 0, 0}, 1.0f, 0);
    addLight({0, 0, -3}, {0, 0, 0});
    EXPECT_EQ(shadeAt(sphere, {0, 0, -1}), ambientOf(sphere));
}

struct UnlitCase {
    const char* name;
    Vec3 lightPosition;
};

// The normal at the point is (0, 0, -1). The level light lies along (3, 0, 0), whose dot product
// with it is 0; the one behind lies along (0, 0, 4), giving -4. Neither may add diffuse light or a
// highlight.
class UnlitTest : public ShadeTest, public ::testing::WithParamInterface<UnlitCase> {};

TEST_P(UnlitTest, LightAddsNothing) {
    const Sphere* sphere = addSphere({0, 0, 0}, 1.0f, 0);
    addLight(GetParam().lightPosition);
    EXPECT_EQ(shadeAt(sphere, {0, 0, -1}), ambientOf(sphere));
}

INSTANTIATE_TEST_SUITE_P(Cases, UnlitTest,
                         ::testing::Values(UnlitCase{"LevelWithTheSurface", {3, 0, -1}},
                                           UnlitCase{"BehindTheSurface", {0, 0, 3}}),
                         CaseName());

// At depth 0 the light is ignored as well as the reflection. The second sphere is there to give
// the mirror something to reflect, so a missing depth check would show in the colour.
TEST_F(ShadeTest, NoLevelsLeftGivesAmbientOnly) {
    const Sphere* sphere = addSphere({0, 0, 0}, 1.0f, kReflective);
    addSphere({0, 0, -3}, 0.5f, 0);
    addLight({0, 0, -3});
    EXPECT_EQ(shadeAt(sphere, {0, 0, -1}, {0, 0, 1}, 0), ambientOf(sphere));
}

struct ShadowCase {
    const char* name;
    std::uint32_t surfaceFlags;
    std::uint32_t lightFlags;
    std::uint32_t occluderFlags;
    Vec3 occluderPosition;
    bool lit;
    // A tube across the ray in place of the small sphere (not square to it: a ray square to a
    // tube's axis never meets it).
    bool tubeOccluder = false;
};

class ShadowTest : public ShadeTest, public ::testing::WithParamInterface<ShadowCase> {};

// A small sphere on the line between the point and the light at (0, 0, -3), or beyond it.
TEST_P(ShadowTest, OccluderBlocksOnlyWhereItShould) {
    const ShadowCase& c = GetParam();
    const Sphere* sphere = addSphere({0, 0, 0}, 1.0f, c.surfaceFlags);
    if (c.tubeOccluder) {
        add<Tube>(c.occluderPosition, Vec3{1, 0.3f, 0.2f}, &world,
                  Material{kSurfaceColor, kSpecular, c.occluderFlags}, 0.2f, 1.0f);
    } else {
        addSphere(c.occluderPosition, 0.2f, c.occluderFlags);
    }
    addLight({0, 0, -3}, kWhite, c.lightFlags);
    const Vec3 color = shadeAt(sphere, {0, 0, -1});
    if (c.lit) {
        EXPECT_GT(color.x, ambientOf(sphere).x + 0.1f);
    } else {
        EXPECT_EQ(color, ambientOf(sphere));
    }
}

constexpr std::uint32_t kShadowLight = kLightOn | kLightIlluminates | kLightCastsShadows;
// Halfway from the point at z = -1 to the light at z = -3. An occluder of radius 0.2 here covers z
// from -2.2 to -1.8 on the shadow ray.
constexpr Vec3 kBetween{0, 0, -2};

INSTANTIATE_TEST_SUITE_P(
    Cases, ShadowTest,
    ::testing::Values(
        ShadowCase{"Blocked", kReceivesShadows, kShadowLight, 0, kBetween, false},
        ShadowCase{"SurfaceReceivesNoShadows", 0, kShadowLight, 0, kBetween, true},
        ShadowCase{"LightCastsNoShadows", kReceivesShadows, kLightOn | kLightIlluminates, 0,
                   kBetween, true},
        ShadowCase{"OccluderCastsNoShadow", kReceivesShadows, kShadowLight, kCastsNoShadow,
                   kBetween, true},
        ShadowCase{"OccluderBeyondTheLight", kReceivesShadows, kShadowLight, 0, {0, 0, -4}, true},
        ShadowCase{"OccluderBesideTheRay", kReceivesShadows, kShadowLight, 0, {0.5f, 0, -2}, true},
        ShadowCase{"BlockedByATube", kReceivesShadows, kShadowLight, 0, kBetween, false, true},
        ShadowCase{"TubeCastsNoShadow", kReceivesShadows, kShadowLight, kCastsNoShadow, kBetween,
                   true, true},
        ShadowCase{"TubeBeyondTheLight", kReceivesShadows, kShadowLight, 0, {0, 0, -4}, true, true},
        ShadowCase{
            "TubeBesideTheRay", kReceivesShadows, kShadowLight, 0, {0, 0.5f, -2}, true, true}),
    CaseName());

struct SelfShadowCase {
    const char* name;
    bool tube;
    bool selfShadowing;
};

class SelfShadowTest : public ShadeTest, public ::testing::WithParamInterface<SelfShadowCase> {};

// The inner side of a ring, lit across the hole: the light's ray crosses the ring's far side.
// (Not through the ring's centre: there the quartic's roots lie symmetrically and are lost.) Or
// the inside wall of a tube, seen from within, whose light's ray crosses the wall opposite.
TEST_P(SelfShadowTest, OnlySelfShadowingObjectsShadowThemselves) {
    const SelfShadowCase& c = GetParam();
    const Material material{kSurfaceColor, kSpecular,
                            kReceivesShadows | (c.selfShadowing ? kSelfShadowing : 0u)};
    SceneObject* object = nullptr;
    if (c.tube) {
        Tube* tube = add<Tube>(Vec3{0, 0, 0}, Vec3{0, 1, 0}, &world, material, 0.3f, 1.0f);
        tube->innerHit = 1;
        object = tube;
    } else {
        object = add<Torus>(Vec3{0, 0, 0}, Vec3{0, 0, 1}, &world, material, 0.4f, 0.1f);
    }
    addLight({2, 0.1f, 0});
    const Vec3 color = shadeAt(object, {-0.3f, 0, 0});
    if (c.selfShadowing) {
        EXPECT_EQ(color, ambientOf(object));
    } else {
        EXPECT_GT(color.x, ambientOf(object).x + 0.01f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SelfShadowTest,
                         ::testing::Values(SelfShadowCase{"Ring", false, false},
                                           SelfShadowCase{"SelfShadowingRing", false, true},
                                           SelfShadowCase{"Tube", true, false},
                                           SelfShadowCase{"SelfShadowingTube", true, true}),
                         CaseName());

// A mirror at the origin looking back at the eye; a sphere between them is what it reflects.
class ReflectionTest : public ShadeTest {
  protected:
    // Set off to the side, so that the light does not sit inside the sphere placed at (0, 0, -3).
    ReflectionTest() { addLight({0, 3, -3}); }

    // Equal numbers with different meanings: the first is a point on the mirror, the second the
    // direction in which it sends back a ray arriving along (0, 0, 1).
    static constexpr Vec3 kPoint{0, 0, -1};
    static constexpr Vec3 kReflected{0, 0, -1};
};

TEST_F(ReflectionTest, MirrorThatReflectsNothingKeepsItsLocalShading) {
    Sphere* mirror = addSphere({0, 0, 0}, 1.0f, kReflective);
    const Vec3 reflecting = shadeAt(mirror, kPoint);
    // kReflective was the only flag set, so clearing it leaves the mirror's local shading. Exact
    // equality shows that a reflection that meets nothing does not scale that shading down either.
    mirror->flags = 0;
    EXPECT_EQ(reflecting, shadeAt(mirror, kPoint));
}

TEST_F(ReflectionTest, NotReflectedObjectStaysOutOfMirrors) {
    Sphere* mirror = addSphere({0, 0, 0}, 1.0f, kReflective);
    addSphere({0, 0, -3}, 0.5f, kNotReflected);
    const Vec3 reflecting = shadeAt(mirror, kPoint);
    mirror->flags = 0;
    EXPECT_EQ(reflecting, shadeAt(mirror, kPoint));
}

TEST_F(ReflectionTest, MirrorMixesItsShadingWithTheFilteredReflection) {
    Sphere* mirror = addSphere({0, 0, 0}, 1.0f, kReflective);
    const Sphere* seen = addSphere({0, 0, -3}, 0.5f, 0, {1, 0.5f, 0.5f});
    const Vec3 reflecting = shadeAt(mirror, kPoint);

    // What the reflected ray meets, at (0, 0, -2.5), shaded one level down.
    const Vec3 hit{0, 0, -2.5f};
    // One level below shadeAt's default of 2, as the mirror's own reflected ray would shade it.
    // The light is behind this side of the sphere, so the result is its ambient (0.2, 0.1, 0.1),
    // which adds (0.05, 0.0125, 0.05) to the mirror after filtering by kSurfaceColor and halving.
    const Vec3 reflected = shadeAt(seen, hit, kReflected, 1);
    mirror->flags = 0;
    const Vec3 local = shadeAt(mirror, kPoint);
    expectFloatEq(reflecting, local * 0.8f + (reflected * kSurfaceColor) * 0.5f);
}

TEST_F(ReflectionTest, MirrorInAMirrorShowsOnlyTheAmbientOfTheThirdLevel) {
    Sphere* mirror = addSphere({0, 0, 0}, 1.0f, kReflective);
    Sphere* second = addSphere({0, 0, -3}, 0.5f, kReflective, {1, 0.5f, 0.5f});
    // The second mirror, seen one level down, reflects the first back at level 0.
    const Vec3 hit{0, 0, -2.5f};
    const Vec3 secondSeen = shadeAt(second, hit, kReflected, 1);
    second->flags = 0;
    const Vec3 secondLocal = shadeAt(second, hit, kReflected, 1);
    // In x: the second mirror's local shading is 0.2, the first one's ambient 0.1, so 0.2 * 0.8 +
    // 0.1 * 1 * 0.5 = 0.21.
    expectFloatEq(secondSeen, secondLocal * 0.8f + (ambientOf(mirror) * second->color) * 0.5f);
}

// Eye at the origin, light 3 ahead; the halo radius 0.06.
struct HaloCase {
    const char* name;
    Vec3 rayDirUnit;
    Vec3 toLight;
    bool hit;
    float hitDistance;
    float expected;
};

class HaloTest : public TracerTest, public ::testing::WithParamInterface<HaloCase> {};

TEST_P(HaloTest, StrengthFollowsTheIntervalAndTheHit) {
    const HaloCase& c = GetParam();
    World world(80, 50);
    Light light({0, 0, 0}, &world, kWhite);
    light.setHaloRadius(0.06f);
    light.toLight = c.toLight;
    light.eyeDistanceSquared = dot(c.toLight, c.toLight);
    world.rayDirUnit = c.rayDirUnit;
    // Must follow the assignments above: the interval is worked out from the ray's direction and
    // the light's place relative to the eye.
    light.updateHaloInterval();
    // The relative part takes over for the capped cases, allowing 0.001 at 10; the small halos get
    // the fixed 0.00001.
    EXPECT_NEAR(haloStrength(light, c.hit, c.hitDistance), c.expected,
                std::max(1e-5f, c.expected * 1e-4f));
}

// Distances from the light: 3 at the eye, 1.8 at the closest approach 2.4, and sqrt(5.2) at 1.
constexpr Vec3 kOblique{0.6f, 0, 0.8f};
constexpr Vec3 kAhead{0, 0, 3};
const float kFullHalo = 0.06f / 1.8f - 0.06f / 3.0f;
const float kHaloToOne = 0.06f / std::sqrt(5.2f) - 0.06f / 3.0f;

INSTANTIATE_TEST_SUITE_P(
    Cases, HaloTest,
    ::testing::Values(
        HaloCase{"NoHitSumsToTheClosestApproach", kOblique, kAhead, false, 0, kFullHalo},
        HaloCase{"HitBeyondTheApproachChangesNothing", kOblique, kAhead, true, 5, kFullHalo},
        HaloCase{"HitBeforeTheApproachCutsItShort", kOblique, kAhead, true, 1, kHaloToOne},
        HaloCase{"HitAtTheEyeHidesIt", kOblique, kAhead, true, 0, 0},
        HaloCase{"HitBehindTheEyeHidesIt", kOblique, kAhead, true, -1, 0},
        HaloCase{"LightBehindTheEye", kOblique, {0, 0, -3}, false, 0, 0},
        HaloCase{"LightLevelWithTheEye", {0, 0, 1}, {3, 0, 0}, false, 0, 0},
        // Passing the light at 0.005, closer than a tenth of the halo radius.
        HaloCase{"CloseApproachIsCapped", {0.0016666659f, 0, 0.99999861f}, kAhead, false, 0, 10},
        // Halo larger than the cap right at the eye: a hit there does not hide it.
        HaloCase{"CappedAtTheEyeDespiteAHit", {0, 0, 1}, {0, 0, 0.005f}, true, 0, 10}),
    CaseName());

// A ray straight through the light: rounding can leave the squared distance at the closest
// approach a little below zero, which must read as zero distance (the capped halo), not index
// past the inverse square root's table.
TEST_F(TracerTest, RayThroughTheLightGetsTheCappedHalo) {
    World world(80, 50);
    Light light({0, 0, 0}, &world, kWhite);
    light.setHaloRadius(0.06f);
    const float approach = 2.4f;
    light.closestApproach = approach;
    light.haloStart = 0;
    light.haloEnd = approach;
    // One float below the square of 2.4, the smallest error that rounding can make in this
    // direction.
    light.eyeDistanceSquared = std::nextafter(approach * approach, 0.0f);
    // Confirms that the squared distance at the interval's end, t * t - 2 * t * approach +
    // eyeDistanceSquared in factored form, really comes out negative here; otherwise the check
    // below would not exercise the case.
    ASSERT_LT((approach - 2.0f * approach) * approach + light.eyeDistanceSquared, 0.0f);
    EXPECT_EQ(haloStrength(light, false, 0), kHaloCap);
}

}  // namespace
}  // namespace raytracer
