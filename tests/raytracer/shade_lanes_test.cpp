// The direct light on four and eight lanes against addDirectLight point by point: seeded points,
// normals and colours on the objects of a scene whose lights cast shadows or not, are black, off,
// or inside an object, with NaN, infinities, zeros, subnormals and huge values among them.
#include "raytracer/shade_lanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "raytracer/fast_inv_sqrt.h"
#include "raytracer/float_lanes.h"
#include "raytracer/frame_render.h"
#include "raytracer/shading.h"
#include "raytracer/sphere.h"
#include "raytracer/tube.h"
#include "tests/raytracer/lane_values.h"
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
        points.clear(*world.activeObjects[0]);
        const std::uint32_t held = std::uniform_int_distribution<std::uint32_t>(0, 255)(random);
        for (int i = 0; i < 8; ++i) {
            const SceneObject& surface =
                *world.activeObjects[std::uniform_int_distribution<int>(0, 4)(random)];
            Vec3 normal{unit(random), unit(random), unit(random)};
            normal = normalized(normal);
            points.point.set(i, {value(place(random)), value(place(random)), value(place(random))});
            if ((held >> i & 1) != 0) {
                points.hold(i, surface, {value(normal.x), value(normal.y), value(normal.z)});
            }
        }
        for (const int width : {4, 8}) {
            if (!lanes::available(width)) {
                continue;
            }
            LitPoints onLanes = points;
            addDirectLightLanes(width, world, onLanes);
            for (int i = 0; i < width; ++i) {
                if ((held >> i & 1) == 0) {
                    continue;
                }
                const SceneObject* surface = points.surface[i];
                const Vec3 ambient = surface->color * world.ambient;
                const Vec3 after = onLanes.out.at(i);
                const Vec3 expected = addDirectLight(world, surface, points.point.at(i),
                                                     points.normal.at(i), ambient);
                ASSERT_TRUE(sameBits(after.x, expected.x) && sameBits(after.y, expected.y) &&
                            sameBits(after.z, expected.z))
                    << width << " lanes, round " << round << ", lane " << i << ": (" << after.x
                    << ", " << after.y << ", " << after.z << ") against (" << expected.x << ", "
                    << expected.y << ", " << expected.z << ")";
                ++(expected == ambient ? dark : lit);
            }
        }
    }
    // Both the lanes that some light reaches and those that none does.
    EXPECT_GT(lit, 1000);
    EXPECT_GT(dark, 1000);
}

// Spheres and tubes of ordinary and edge sizes and axes, seen from inside and out, each wall side
// (and a side not yet known); some lanes keep the normal they were given.
TEST_F(ShadeLanesTest, NormalsOnTheLanesAreNormalAts) {
    Scene round;
    struct Shape {
        SceneObject* object;
        bool tube;
    };
    std::vector<Shape> shapes;
    const Material material{{1, 1, 1}, {1, 1, 1}, 0};
    for (const float size : {0.5f, 0.0f, -2.0f, kEdges[5], kNaN, kInfinity, 3.0e38f}) {
        shapes.push_back({&round.addSphere({0.1f, -0.2f, 0.3f}, size, material), false});
        shapes.push_back(
            {&round.addTube({-0.3f, 0.2f, 0.1f}, {0.2f, 1, -0.4f}, size, 1.0f, material), true});
    }
    for (const Vec3& axis : {Vec3{0, 0, 0}, Vec3{kNaN, 1, 0}, Vec3{0, 0, 3.0e38f}}) {
        shapes.push_back({&round.addTube({0, 0, 0}, axis, 0.3f, 1.0f, material), true});
    }
    std::mt19937 random(5);
    std::uniform_real_distribution<float> place(-2.0f, 2.0f);
    std::uniform_int_distribution<int> edge(0, 15);
    const auto value = [&] {
        const int e = edge(random);
        return e < static_cast<int>(std::size(kEdges)) && edge(random) == 0 ? kEdges[e]
                                                                            : place(random);
    };
    const std::uint8_t sides[] = {0, 1, kCarriedUnknown};
    for (int round = 0; round < 2000; ++round) {
        LitPoints points;
        points.clear(*shapes.front().object);
        std::array<Vec3, 8> expected;
        for (int i = 0; i < 8; ++i) {
            const Shape& shape =
                shapes[std::uniform_int_distribution<std::size_t>(0, shapes.size() - 1)(random)];
            auto& sphere = static_cast<Sphere&>(*shape.object);
            const Vec3 point{value(), value(), value()};
            points.point.set(i, point);
            if (edge(random) < 4) {
                expected[i] = {value(), value(), value()};
                points.hold(i, sphere, expected[i]);
            } else if (shape.tube) {
                auto& tube = static_cast<Tube&>(sphere);
                tube.innerHit = sides[edge(random) % 3];
                expected[i] = tube.normalAt(point);
                points.holdRound(i, tube, tube.inverseTubeRadius, tube.innerHit == 1, true);
            } else {
                sphere.frameState = edge(random) < 8 ? kFrameVisible : kFrameEyeInside;
                expected[i] = sphere.normalAt(point);
                points.holdRound(i, sphere, sphere.inverseBoundingRadius,
                                 (sphere.frameState & kFrameEyeInside) != 0, false);
            }
        }
        for (const int width : {4, 8}) {
            if (!lanes::available(width)) {
                continue;
            }
            LitPoints onLanes = points;
            normalsLanes(width, onLanes);
            for (int i = 0; i < width; ++i) {
                const Vec3 normal = onLanes.normal.at(i);
                ASSERT_TRUE(sameBits(normal.x, expected[i].x) &&
                            sameBits(normal.y, expected[i].y) && sameBits(normal.z, expected[i].z))
                    << width << " lanes, round " << round << ", lane " << i << ": (" << normal.x
                    << ", " << normal.y << ", " << normal.z << ") against (" << expected[i].x
                    << ", " << expected[i].y << ", " << expected[i].z << ")";
            }
        }
    }
}

}  // namespace
}  // namespace raytracer::reference
