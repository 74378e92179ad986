// The direct light on four and eight lanes against addDirectLight point by point: seeded points,
// normals and colours on the objects of a scene whose lights cast shadows or not, are black, off,
// or inside an object, with NaN, infinities, zeros, subnormals and huge values among them.
#include "raytracer/shade_lanes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "raytracer/fast_inv_sqrt.h"
#include "raytracer/float_lanes.h"
#include "raytracer/frame_render.h"
#include "raytracer/shading.h"
#include "tests/raytracer/reference_scenes.h"

namespace raytracer::reference {
namespace {

class ShadeLanesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (lanes::widest() < 4) {
            GTEST_SKIP() << "the plain kernel alone on this processor";
        }
        buildManyLights(scene);
        World& world = scene.world;
        world.setSize(8, 4);
        scene.aim({0.3f, 0.4f, -3.0f}, {0, 0, 0});
        beginFrame(world, image.data());
        // A shading light that goes off within the frame.
        world.shadingLights[world.shadingLightCount - 1]->flags &= ~kLightOn;
    }

    Scene scene;
    std::vector<std::uint8_t> image = std::vector<std::uint8_t>(8 * 4 * 4);
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kEdges[] = {kNaN,
                            kInfinity,
                            -kInfinity,
                            0.0f,
                            -0.0f,
                            std::numeric_limits<float>::denorm_min() * 37.0f,
                            -std::numeric_limits<float>::denorm_min(),
                            3.0e38f,
                            -3.0e38f,
                            1.0f};

bool sameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) ||
           (std::isnan(a) && std::isnan(b));
}

TEST_F(ShadeLanesTest, EveryLaneGetsAddDirectLightsBits) {
    const World& world = scene.world;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> place(-1.5f, 1.5f);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> shade(0.0f, 1.0f);
    std::uniform_int_distribution<int> edge(0, 15);
    // Mostly ordinary values, now and then one of the edges.
    const auto value = [&](float ordinary) {
        const int e = edge(random);
        return e < static_cast<int>(std::size(kEdges)) && edge(random) == 0 ? kEdges[e] : ordinary;
    };
    int lit = 0;
    int dark = 0;
    for (int round = 0; round < 4000; ++round) {
        LitPoints points;
        const std::uint32_t held = std::uniform_int_distribution<std::uint32_t>(0, 255)(random);
        for (int i = 0; i < 8; ++i) {
            const SceneObject& surface =
                *world.activeObjects[std::uniform_int_distribution<int>(0, 4)(random)];
            Vec3 normal{unit(random), unit(random), unit(random)};
            normal = normalized(normal);
            points.hold(i, surface,
                        {value(place(random)), value(place(random)), value(place(random))},
                        {value(normal.x), value(normal.y), value(normal.z)},
                        {value(shade(random)), shade(random), value(shade(random))});
        }
        points.lanes = held;
        for (const int width : {4, 8}) {
            if (!lanes::available(width)) {
                continue;
            }
            LitPoints onLanes = points;
            addDirectLightLanes(width, world, onLanes);
            for (int i = 0; i < 8; ++i) {
                const Vec3 before = points.out.at(i);
                const Vec3 after = onLanes.out.at(i);
                const bool holds = i < width && (held >> i & 1) != 0;
                const Vec3 expected =
                    holds ? addDirectLight(world, points.surface[i], points.point.at(i),
                                           points.normal.at(i), before)
                          : before;
                ASSERT_TRUE(sameBits(after.x, expected.x) && sameBits(after.y, expected.y) &&
                            sameBits(after.z, expected.z))
                    << width << " lanes, round " << round << ", lane " << i << ": (" << after.x
                    << ", " << after.y << ", " << after.z << ") against (" << expected.x << ", "
                    << expected.y << ", " << expected.z << ")";
                if (holds) {
                    ++(expected == before ? dark : lit);
                }
            }
        }
    }
    // Both the lanes that some light reaches and those that none does.
    EXPECT_GT(lit, 1000);
    EXPECT_GT(dark, 1000);
}

}  // namespace
}  // namespace raytracer::reference
