#include "raytracer/shadow_rays.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "raytracer/float_lanes.h"
#include "raytracer/frame_render.h"
#include "raytracer/shadow_cone.h"
#include "tests/raytracer/lane_values.h"
#include "tests/raytracer/reference_scenes.h"
#include "tests/raytracer/tracer_fixture.h"

namespace raytracer {
namespace {

class ShadowConeLanesTest : public TracerTest {
  protected:
    void expectSameLanes(const ShadowCone& cone, const ShadowRayLanes& rays) {
        const int plain = clearedLanesPlain(cone, rays);
        for (const int width : availableLaneWidths()) {
            ASSERT_EQ(clearedLanesLanes(width, cone, rays), plain)
                << width << " lanes, cone (" << cone.offsetX << ", " << cone.offsetY << ", "
                << cone.offsetZ << ", " << cone.outsideSquared << ", " << cone.longestSquared
                << "), first ray (" << rays.toLightX[0] << ", " << rays.toLightY[0] << ", "
                << rays.toLightZ[0] << ", " << rays.distanceSquared[0] << ")";
        }
        cleared += std::popcount(static_cast<unsigned>(plain));
        judged += 8;
    }

    std::mt19937 random{20270102};
    int cleared = 0;
    int judged = 0;
};

// The cone on lanes of doubles against ShadowCone::clears: rays and cones with every part drawn
// from ordinary values and NaN, infinities, zeros of both signs, subnormals and huge values.
TEST_F(ShadowConeLanesTest, LanesClearWhatTheConeClears) {
    const float rayParts[] = {0.0f,    -0.0f, 1.0f,   -1.0f,     0.5f,       1e-40f,
                              -1e-40f, 3e38f, -3e38f, kInfinity, -kInfinity, kNaN};
    const double coneParts[] = {0.0,
                                -0.0,
                                1.0,
                                -1.0,
                                2.5,
                                4e-320,
                                1e300,
                                -1e300,
                                std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()};
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const auto part = [&](auto& values, float ordinary) {
        const int pick = static_cast<int>(random() % (std::size(values) * 2));
        return pick < static_cast<int>(std::size(values)) ? values[pick] : ordinary;
    };
    for (int i = 0; i < 40000; ++i) {
        ShadowCone cone;
        // Half the cones as frames build them, for a light about a ball of radius one.
        if (i % 2 == 0) {
            cone.offsetX = 3.0 * unit(random);
            cone.offsetY = 3.0 * unit(random);
            cone.offsetZ = 3.0 * unit(random);
            cone.outsideSquared = cone.offsetX * cone.offsetX + cone.offsetY * cone.offsetY +
                                  cone.offsetZ * cone.offsetZ - 1.0;
            cone.longestSquared = 64.0 * (cone.outsideSquared + 1.0);
        } else {
            cone.offsetX = part(coneParts, unit(random));
            cone.offsetY = part(coneParts, unit(random));
            cone.offsetZ = part(coneParts, unit(random));
            cone.outsideSquared = part(coneParts, 2.0f + unit(random));
            cone.longestSquared = i % 5 == 1 ? -1.0 : part(coneParts, 50.0f + 49.0f * unit(random));
        }
        ShadowRayLanes rays{};
        for (int lane = 0; lane < 8; ++lane) {
            const bool odd = i % 4 == 3;
            rays.toLightX[lane] = odd ? part(rayParts, unit(random)) : 4.0f * unit(random);
            rays.toLightY[lane] = odd ? part(rayParts, unit(random)) : 4.0f * unit(random);
            rays.toLightZ[lane] = odd ? part(rayParts, unit(random)) : 4.0f * unit(random);
            rays.distanceSquared[lane] = odd ? part(rayParts, 30.0f + 30.0f * unit(random))
                                             : rays.toLightX[lane] * rays.toLightX[lane] +
                                                   rays.toLightY[lane] * rays.toLightY[lane] +
                                                   rays.toLightZ[lane] * rays.toLightZ[lane];
        }
        expectSameLanes(cone, rays);
    }
    EXPECT_GT(cleared, judged / 10);
    EXPECT_LT(cleared, judged * 9 / 10);
}

// Ties: a ray at right angles to the offset (s = 0, of either sign), on the cone's edge (s^2
// equal to the bound) or just inside it, as long as the longest ray the cone judges or just
// longer, and of NaN length.
TEST_F(ShadowConeLanesTest, LanesBreakTiesAsTheConeDoes) {
    ShadowCone cone;
    cone.offsetX = 2.0;
    cone.offsetY = 0.0;
    cone.offsetZ = 0.0;
    cone.outsideSquared = 1.0;
    cone.longestSquared = 16.0;
    const struct {
        Vec3 toLight;
        float distanceSquared;
    } ties[] = {{{0, 1, 0}, 1},          {{1, 0, 0}, 4},       {{1, 0, 0}, 4.000001f},
                {{0, 1, 0}, 16.000002f}, {{0, 1, 0}, 16},      {{-0.0f, 1, 0}, 1},
                {{0, 1, 0}, kNaN},       {{0.5f, 0, 0}, 0.25f}};
    ShadowRayLanes rays{};
    for (int lane = 0; lane < 8; ++lane) {
        rays.set(lane, nullptr, {}, ties[lane].toLight, ties[lane].distanceSquared);
    }
    expectSameLanes(cone, rays);
    EXPECT_EQ(clearedLanesPlain(cone, rays), 0b00110101);
}

struct SceneCase {
    const char* name;
    void (*build)(reference::Scene&);
    Vec3 eye;
};

const SceneCase kScenes[] = {
    {"Row", reference::buildTesselRow, reference::tesselRowEye(2)},
    {"Cave", reference::buildTesselCave, reference::tesselCaveEye(3.3)},
};

// Blocks of shadow rays in both scene programs' kinds of scene, with the first light casting
// shadows from where it is and from elsewhere (inside the objects too): every kernel gives
// inShadow's answer on every lane it is asked about and nothing on the others, with the
// shortcuts on and off.
class ShadowRaysTest : public TracerTest, public ::testing::WithParamInterface<SceneCase> {
  protected:
    ShadowRaysTest() {
        GetParam().build(scene);
        scene.world.setSize(80, 50);
        scene.aim(GetParam().eye, {0, 0, 0});
        light = scene.world.lights[0];
        light->flags |= kLightCastsShadows;
        image.resize(80 * 50 * 4);
    }

    // The frame's lists and the light's cones for the light at `position`.
    void placeLight(const Vec3& position) {
        light->position = position;
        renderFrame(scene.world, image.data());
    }

    float uniform(float low, float high) {
        return std::uniform_real_distribution<float>(low, high)(random);
    }
    Vec3 inBox(float half) {
        return {uniform(-half, half), uniform(-half, half), uniform(-half, half)};
    }
    const SceneObject* anyObject() {
        const World& world = scene.world;
        return world.activeObjects[random() % static_cast<unsigned>(world.activeCount)];
    }

    // A lane's ray: mostly from a point of a surface the light sees, or from anywhere about the
    // objects; some from the light itself, from next to it, from far away or from NaN.
    void fillLane(ShadowRayLanes& rays, int lane) {
        const SceneObject* surface = anyObject();
        Vec3 point = inBox(4.0f);
        switch (random() % 8) {
            case 0:
                point = light->position;
                break;
            case 1:
                point = light->position + inBox(1e-20f);
                break;
            case 2:
                point = inBox(3e19f);
                break;
            case 3:
                point.y = kNaN;
                break;
            default: {
                const Vec3 direction = inBox(1.0f);
                const float t =
                    surface->intersectRay(light->position, direction, dot(direction, direction));
                if (t < kMiss) {
                    point = light->position + direction * t;
                }
            }
        }
        const Vec3 toLight = light->position - point;
        rays.set(lane, surface, point, toLight, dot(toLight, toLight));
    }

    void castBlocks(int count) {
        World& world = scene.world;
        for (int i = 0; i < count; ++i) {
            ShadowRayLanes rays{};
            for (int lane = 0; lane < 8; ++lane) {
                fillLane(rays, lane);
            }
            // Every lane asked about, or a random few; and lanes past the eighth.
            const int lanes = i % 3 == 0 ? 0xFF : static_cast<int>(random() % 512);
            const int expected = shadowedLanesPlain(world, 0, rays, lanes);
            for (int lane = 0; lane < 8; ++lane) {
                if ((lanes & (1 << lane)) != 0) {
                    ASSERT_EQ((expected >> lane & 1) != 0,
                              inShadow(world, 0, rays.surface[lane], rays.pointAt(lane),
                                       rays.toLightAt(lane), rays.distanceSquared[lane]));
                }
            }
            for (const bool shortcuts : {true, false}) {
                world.shortcutsEnabled = shortcuts;
                ASSERT_EQ(shadowedLanesPlain(world, 0, rays, lanes), expected);
                ASSERT_EQ(shadowedLanes(world, 0, rays, lanes), expected);
                for (const int width : availableLaneWidths()) {
                    ASSERT_EQ(shadowedLanesLanes(width, world, 0, rays, lanes), expected)
                        << width << " lanes, shortcuts " << shortcuts << ", light ("
                        << light->position.x << ", " << light->position.y << ", "
                        << light->position.z << "), lanes " << lanes;
                }
            }
            world.shortcutsEnabled = true;
            for (int object = 0; object < world.activeCount; ++object) {
                cleared += std::popcount(static_cast<unsigned>(
                    clearedLanesPlain(world.shadowCones[0][object], rays) & lanes));
            }
            shadowed += std::popcount(static_cast<unsigned>(expected));
            asked += std::popcount(static_cast<unsigned>(lanes & 0xFF));
        }
    }

    reference::Scene scene;
    Light* light = nullptr;
    std::vector<std::uint8_t> image;
    std::mt19937 random{20270103};
    int cleared = 0;
    int shadowed = 0;
    int asked = 0;
};

TEST_P(ShadowRaysTest, BlocksGiveInShadowsAnswers) {
    const Vec3 own = light->position;
    placeLight(own);
    castBlocks(3000);
    // The cones clear many of the objects' tests, and neither answer is rare.
    EXPECT_GT(cleared, asked);
    EXPECT_GT(shadowed, asked / 100);
    EXPECT_LT(shadowed, asked * 19 / 20);
    // Elsewhere: about the objects, at an object's centre and on its surface.
    for (int i = 0; i < 20; ++i) {
        placeLight(inBox(3.0f));
        castBlocks(200);
    }
    for (int object = 0; object < scene.world.activeCount; ++object) {
        const SceneObject& inside = *scene.world.activeObjects[object];
        placeLight(inside.position);
        castBlocks(100);
        const Vec3 direction = inBox(1.0f);
        const float t = inside.intersectRay(own, direction, dot(direction, direction));
        if (t < kMiss) {
            placeLight(own + direction * t);
            castBlocks(100);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, ShadowRaysTest, ::testing::ValuesIn(kScenes), CaseName{});

}  // namespace
}  // namespace raytracer
