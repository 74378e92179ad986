// A block's first reflected rays on four and eight lanes against addReflection's steps mirror by
// mirror: seeded points, normals and directions in the row of mirrors, the cave (whose sphere
// is not reflected) and a scene of spheres, a tube and a torus, with the shortcuts on and off;
// points inside objects, grazing and axis-parallel rays, NaN, infinities, zeros, subnormals and
// huge values among them.
#include "raytracer/reflection_lanes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <typeinfo>
#include <vector>

#include "raytracer/float_lanes.h"
#include "raytracer/frame_render.h"
#include "raytracer/shading.h"
#include "tests/raytracer/lane_values.h"
#include "tests/raytracer/reference_scenes.h"
#include "tests/raytracer/tracer_fixture.h"

namespace raytracer::reference {
namespace {

// Nothing, a tube, a torus, anything else.
int kindOf(const SceneObject* object) {
    return object == nullptr                  ? 0
           : typeid(*object) == typeid(Tube)  ? 1
           : typeid(*object) == typeid(Torus) ? 2
                                              : 3;
}

struct SceneCase {
    const char* name;
    void (*build)(Scene&);
    Vec3 eye;
    bool shortcuts;
};

void PrintTo(const SceneCase& scene, std::ostream* out) {
    *out << scene.name;
}

class ReflectionLanesTest : public ::testing::TestWithParam<SceneCase> {
  protected:
    void SetUp() override {
        if (lanes::widest() < 4) {
            GTEST_SKIP() << "the plain search alone on this processor";
        }
        GetParam().build(scene);
        World& world = scene.world;
        world.setSize(8, 4);
        world.maxDepth = 3;
        world.shortcutsEnabled = GetParam().shortcuts;
        scene.aim(GetParam().eye, {0, 0, 0});
        beginFrame(world, image.data());
    }

    float uniform(float low, float high) {
        return std::uniform_real_distribution<float>(low, high)(random);
    }
    Vec3 inBox(float half) {
        return {uniform(-half, half), uniform(-half, half), uniform(-half, half)};
    }
    // Mostly `ordinary`, now and then one of the edges.
    float value(float ordinary) {
        const int e = std::uniform_int_distribution<int>(0, 159)(random);
        return e < static_cast<int>(std::size(kEdges)) ? kEdges[e] : ordinary;
    }
    Vec3 edgy(const Vec3& v) { return {value(v.x), value(v.y), value(v.z)}; }
    Vec3 axisParallel() {
        Vec3 axis{0, 0, 0};
        const int which = std::uniform_int_distribution<int>(0, 5)(random);
        (which % 3 == 0 ? axis.x : which % 3 == 1 ? axis.y : axis.z) = which < 3 ? 1.0f : -1.0f;
        return axis;
    }

    // A point on or near a surface, inside an object, about the scene or far away.
    Vec3 point(const SceneObject& surface) {
        const World& world = scene.world;
        const SceneObject& other = *world.activeObjects[std::uniform_int_distribution<int>(
            0, world.activeCount - 1)(random)];
        switch (std::uniform_int_distribution<int>(0, 5)(random)) {
            case 0:
                return other.position;
            case 1:
                return inBox(3.0f);
            case 2:
                return inBox(40.0f);
            default:
                return surface.position + inBox(0.6f);
        }
    }

    Scene scene;
    std::vector<std::uint8_t> image = std::vector<std::uint8_t>(8 * 4 * 4);
    std::mt19937 random{20270102};
};

TEST_P(ReflectionLanesTest, EveryMirrorLaneGetsAddReflectionsRayHitAndColour) {
    World& world = scene.world;
    // Lanes by the kind of what their ray meets first, and the torus tests that the shortcut
    // settles.
    int met[4] = {};
    int skipped = 0;
    for (int round = 0; round < 4000; ++round) {
        LitPoints points;
        TripleLanes directions;
        std::array<int, 8> surfaces;
        for (int i = 0; i < 8; ++i) {
            surfaces[i] = std::uniform_int_distribution<int>(0, world.activeCount - 1)(random);
            const SceneObject& surface = *world.activeObjects[surfaces[i]];
            const Vec3 normal = i % 4 == 0 ? axisParallel() : normalized(inBox(1.0f));
            Vec3 direction = normalized(inBox(1.0f));
            if (i % 4 == 1) {
                direction = axisParallel();
            } else if (i % 4 == 2) {
                // Grazing: along the surface.
                direction = normalized(cross(normal, direction));
            }
            points.hold(i, surface, edgy(normal));
            points.point.set(i, edgy(point(surface)));
            points.out.set(i, {uniform(0, 1), uniform(0, 1), uniform(0, 1)});
            directions.set(i, edgy(direction));
        }
        const auto mirrors = std::uniform_int_distribution<std::uint32_t>(0, 255)(random);
        points.lanes = mirrors;
        for (const int width : {4, 8}) {
            if (!lanes::available(width)) {
                continue;
            }
            ReflectedHits hits;
            reflectedHitsLanes(width, world, points, surfaces.data(), directions, mirrors, hits);
            for (int i = 0; i < width; ++i) {
                if ((mirrors >> i & 1) == 0) {
                    continue;
                }
                const SceneObject* surface = points.surface[i];
                const Vec3 origin = points.point.at(i);
                const Vec3 reflected = reflectedDirection(directions.at(i), points.normal.at(i));
                float nearestT = kMiss;
                const int nearest = nearestReflected(world, surface, origin, reflected, nearestT);
                ASSERT_TRUE(sameBits(hits.direction.at(i), reflected) &&
                            hits.nearest[i] == nearest && sameBits(hits.nearestT[i], nearestT))
                    << width << " lanes, round " << round << ", lane " << i << ": object "
                    << hits.nearest[i] << " at " << hits.nearestT[i] << " against " << nearest
                    << " at " << nearestT;
                // The colour, shaded from the lanes' answer and by addReflection itself.
                world.depthLeft = round % 3;
                const Vec3 out = points.out.at(i);
                const Vec3 expected = addReflection(world, surface, origin, directions.at(i),
                                                    points.normal.at(i), out);
                const Vec3 colour = addSeenReflection(world, surface, origin, reflected,
                                                      hits.nearest[i], hits.nearestT[i], out);
                ASSERT_TRUE(sameBits(colour, expected))
                    << width << " lanes, round " << round << ", lane " << i;
                // Counted once a round, on the widest lanes this processor has.
                if (width == lanes::widest()) {
                    ++met[kindOf(nearest >= 0 ? world.activeObjects[nearest] : nullptr)];
                    for (int k = 0; k < world.activeCount; ++k) {
                        const auto* torus = dynamic_cast<const Torus*>(world.activeObjects[k]);
                        skipped += torus != nullptr && torus != surface &&
                                           torus->raySkipsTheQuartic(origin, reflected, 1.0f)
                                       ? 1
                                       : 0;
                    }
                }
            }
        }
    }
    // Every kind the rays may meet, met often.
    bool present[4] = {true};
    for (int k = 0; k < world.activeCount; ++k) {
        const SceneObject* object = world.activeObjects[k];
        present[kindOf(object)] |= (object->flags & kNotReflected) == 0;
    }
    for (int kind = 0; kind < 4; ++kind) {
        EXPECT_EQ(met[kind] > 100, present[kind]) << "kind " << kind << ": " << met[kind];
    }
    if (GetParam().shortcuts && present[2]) {
        EXPECT_GT(skipped, 1000);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, ReflectionLanesTest,
    ::testing::Values(
        SceneCase{"Row", buildTesselRow, {-0.5f, 0.0f, -2.5f}, true},
        SceneCase{"RowWithoutShortcuts", buildTesselRow, {-0.5f, 0.0f, -2.5f}, false},
        SceneCase{"Cave", buildTesselCave, {4.0f, 1.5f, -3.0f}, true},
        SceneCase{"ManyLights", buildManyLights, {0.3f, 0.4f, -3.0f}, true},
        SceneCase{"ManyLightsWithoutShortcuts", buildManyLights, {0.3f, 0.4f, -3.0f}, false}),
    CaseName{});

}  // namespace
}  // namespace raytracer::reference
