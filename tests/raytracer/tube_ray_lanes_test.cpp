#include "raytracer/tube_ray_lanes.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "raytracer/float_lanes.h"
#include "raytracer/sphere.h"
#include "raytracer/tube.h"
#include "tests/raytracer/tracer_fixture.h"

namespace raytracer {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

class TubeRayLanesTest : public TracerTest {
  protected:
    // Both programs' kinds of tube, a needle, a disc-like ring and a long rod: nine, so that the
    // eight-lane kernel takes a second block.
    TubeRayLanesTest() {
        addTube({-1.8f, 0.2f, 0}, {0, 1, 0}, 0.1f, 1.4f);
        addTube({-1.8f, 0.9f, 0}, {1, 0, 0}, 0.1f, 1.0f);
        addTube({-0.3f, -0.3f, 0}, {-0.5f, 0.8f, 0}, 0.1f, 0.8f);
        addTube({1.2f, 1, 0.5f}, {0, 1, 0}, 0.3f, 1.3f);
        addTube({1, -1.5f, -1}, {1, -1, 1}, 0.3f, 1.3f);
        addTube({-0.4f, 0.2f, 0.7f}, {0.3f, 1, -0.5f}, 0.01f, 1);
        addTube({0.5f, 0, 2}, {0, 0, 1}, 0.8f, 0.05f);
        addTube({-3, 2, 1}, {1, 0.2f, 0.1f}, 0.2f, 6);
        addTube({0.3f, 0, 0}, {0, 0, 1}, 0.2f, 1.3f);
    }

    void addTube(const Vec3& position, const Vec3& axis, float radius, float length) {
        tubes.push_back(
            std::make_unique<Tube>(position, axis, nullptr, kPlainWhite, radius, length));
    }

    // The tubes active in their order, with a sphere third, which has no lane.
    void activate() {
        world.activeCount = 0;
        for (const auto& tube : tubes) {
            if (world.activeCount == 2) {
                world.activeObjects[world.activeCount++] = &sphere;
            }
            world.activeObjects[world.activeCount++] = tube.get();
        }
        fillTubeLanes(world);
    }

    // Every kernel the processor has, bit for bit with the tubes' own tests.
    void expectSameAnswers(const Vec3& origin, const Vec3& direction, float lengthSquared) {
        std::array<float, kTubeLaneCount> plain{};
        tubeRaysPlain(world, origin, direction, lengthSquared, plain.data());
        for (int lane = 0; lane < world.tubeLanes.count; ++lane) {
            hits += plain[lane] < kMiss ? 1 : 0;
        }
        for (const int width : {4, 8}) {
            if (!lanes::available(width)) {
                continue;
            }
            std::array<float, kTubeLaneCount> lanes{};
            tubeRaysLanes(width, world.tubeLanes, origin, direction, lengthSquared, lanes.data());
            for (int lane = 0; lane < world.tubeLanes.count; ++lane) {
                ASSERT_EQ(std::bit_cast<std::uint32_t>(lanes[lane]),
                          std::bit_cast<std::uint32_t>(plain[lane]))
                    << width << " lanes, tube " << lane << ": " << lanes[lane] << " against "
                    << plain[lane] << ", origin (" << origin.x << ", " << origin.y << ", "
                    << origin.z << "), direction (" << direction.x << ", " << direction.y << ", "
                    << direction.z << "), squared length " << lengthSquared;
            }
        }
        ++rays;
    }

    float uniform(float low, float high) {
        return std::uniform_real_distribution<float>(low, high)(random);
    }
    Vec3 inBox(float half) {
        return {uniform(-half, half), uniform(-half, half), uniform(-half, half)};
    }

    // Random rays as shading casts them: from near the walls and from anywhere about the
    // tubes, as reflections (squared length 1) and as shadow rays (their own), and rays along
    // and across each tube's axis.
    void castRays(int count) {
        for (int i = 0; i < count; ++i) {
            const Tube& tube = *tubes[i % tubes.size()];
            const Vec3 origin = i % 3 == 0 ? tube.position + inBox(tube.tubeRadius * 1.2f)
                                           : inBox(i % 3 == 1 ? 4.0f : 40.0f);
            Vec3 direction = normalized(inBox(1.0f));
            if (i % 7 == 0) {
                direction = i % 14 == 0 ? tube.axis : -tube.axis;
            } else if (i % 11 == 0) {
                direction = cross(tube.axis, direction);
            }
            expectSameAnswers(origin, direction, 1.0f);
            const Vec3 toPoint = inBox(6.0f) - origin;
            expectSameAnswers(origin, toPoint, dot(toPoint, toPoint));
        }
    }

    World world{80, 50};
    Sphere sphere{{0, 0, 0}, {0, 1, 0}, nullptr, kPlainWhite, 1.0f};
    std::vector<std::unique_ptr<Tube>> tubes;
    std::mt19937 random{20270102};
    int rays = 0;
    int hits = 0;
};

TEST_F(TubeRayLanesTest, LanesHoldTheTubesInOrderAndNothingElse) {
    // Before a frame fills them, no object has a lane.
    for (const std::int32_t lane : TubeLanes{}.laneOf) {
        EXPECT_EQ(lane, -1);
    }
    activate();
    const TubeLanes& lanes = world.tubeLanes;
    ASSERT_EQ(lanes.count, static_cast<int>(tubes.size()));
    EXPECT_EQ(lanes.laneOf[2], -1);
    for (int lane = 0; lane < lanes.count; ++lane) {
        EXPECT_EQ(lanes.laneOf[lanes.objectIndex[lane]], lane);
        EXPECT_EQ(world.activeObjects[lanes.objectIndex[lane]], tubes[lane].get());
    }
}

TEST_F(TubeRayLanesTest, LanesGiveTheBitsOfTheTubesOwnTests) {
    activate();
    castRays(40000);
    // Edge rays: along the axes, no direction, NaN, infinite and tiny parts, zero or NaN
    // squared lengths, origins on an end plane or the axis, far away.
    const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.05f, 1e-40f, 3e38f, kInfinity, kNaN};
    for (const float a : values) {
        for (const float b : values) {
            for (const Vec3& origin : {Vec3{-1.8f, 0.9f, 0.0f}, Vec3{-1.8f, 0.9f, 0.1f},
                                       Vec3{0.5f, 0.0f, 2.025f}, Vec3{1e6f, -1e6f, 3.0f}}) {
                for (const Vec3& direction :
                     {Vec3{a, b, 0.0f}, Vec3{0.0f, a, b}, Vec3{a, 0.0f, b}}) {
                    for (const float lengthSquared :
                         {1.0f, dot(direction, direction), 0.0f, kNaN}) {
                        expectSameAnswers(origin, direction, lengthSquared);
                    }
                }
            }
        }
    }
    EXPECT_GT(hits, rays / 20);
}

// Tubes no scene would hold: NaN and infinite placements, no radius, no length, a negative
// length, an axis that is not of unit length.
TEST_F(TubeRayLanesTest, OddTubesGiveTheBitsOfTheirOwnTests) {
    tubes[0]->axis = {kNaN, 1, 0};
    tubes[1]->position = {kInfinity, 0, 0};
    tubes[3]->setDimensions(0.0f, 1.3f);
    tubes[4]->setDimensions(0.3f, 0.0f);
    tubes[5]->setDimensions(0.3f, -1.0f);
    tubes[6]->axis = {0, 0, 2};
    tubes[7]->position = {1e30f, 1e30f, -1e30f};
    activate();
    castRays(10000);
    EXPECT_GT(hits, rays / 100);
}

}  // namespace
}  // namespace raytracer
