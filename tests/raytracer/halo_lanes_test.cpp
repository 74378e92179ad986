#include "raytracer/halo_lanes.h"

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
#include "raytracer/light.h"
#include "raytracer/shading.h"
#include "tests/raytracer/lane_values.h"
#include "tests/raytracer/tracer_fixture.h"

namespace raytracer {
namespace {

// Halo lights placed as a frame's start leaves them, and pixels to compare the kernels on.
class HaloLanesTest : public TracerTest {
  protected:
    void addLight(const Vec3& toLight, float radius, float eyeDistanceSquared) {
        recent.clear();
        lights.push_back(std::make_unique<Light>(Vec3{}, &world, Vec3{1, 1, 1}));
        Light& light = *lights.back();
        light.flags = kLightOn;
        light.setHaloRadius(radius);
        light.toLight = toLight;
        light.eyeDistanceSquared = eyeDistanceSquared;
        world.haloLights[world.haloLightCount++] = &light;
    }

    // Every kernel the processor has on the pixel whose unit ray is `direction`, bit for bit.
    void expectSameStrengths(const Vec3& direction, bool hit, float hitDistance) {
        fillHaloLanes(world);
        world.rayDirUnit = direction;
        std::array<float, kHaloLaneCount> scalar{};
        haloStrengthsPlain(world, hit, hitDistance, scalar.data());
        for (const int width : kWidths) {
            std::array<float, kHaloLaneCount> lanes{};
            haloStrengthsLanes(width, world.haloLanes, direction, hit, hitDistance, lanes.data());
            for (int i = 0; i < world.haloLightCount; ++i) {
                ASSERT_EQ(std::bit_cast<std::uint32_t>(lanes[i]),
                          std::bit_cast<std::uint32_t>(scalar[i]))
                    << width << " lanes, light " << i << " of " << world.haloLightCount << ": "
                    << lanes[i] << " against " << scalar[i] << ", hit " << hit << " at "
                    << hitDistance;
            }
        }
        expectSamePixelLanes({direction, hit, hitDistance, scalar});
    }

    // The pixel lanes on this pixel and the ones before it with the same lights, a lane each.
    struct Pixel {
        Vec3 direction;
        bool hit;
        float hitDistance;
        std::array<float, kHaloLaneCount> strengths;
    };
    void expectSamePixelLanes(const Pixel& pixel) {
        if (recent.size() == 8) {
            recent.erase(recent.begin());
        }
        recent.push_back(pixel);
        for (const int width : kWidths) {
            if (static_cast<int>(recent.size()) < width) {
                continue;
            }
            const auto first = recent.end() - width;
            std::array<float, 8> unitX{}, unitY{}, unitZ{}, distances{};
            std::array<std::int32_t, 8> hits{};
            for (int p = 0; p < width; ++p) {
                unitX[p] = first[p].direction.x;
                unitY[p] = first[p].direction.y;
                unitZ[p] = first[p].direction.z;
                hits[p] = first[p].hit ? -1 : 0;
                distances[p] = first[p].hitDistance;
            }
            std::array<float, kHaloLaneCount * 8> lanes{};
            haloStrengthsPixelLanes(width, world.haloLanes, unitX.data(), unitY.data(),
                                    unitZ.data(), hits.data(), distances.data(), lanes.data());
            for (int p = 0; p < width; ++p) {
                for (int i = 0; i < world.haloLightCount; ++i) {
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(lanes[i * width + p]),
                              std::bit_cast<std::uint32_t>(first[p].strengths[i]))
                        << width << " pixel lanes, lane " << p << ", light " << i;
                }
            }
        }
    }
    std::vector<Pixel> recent;

    const std::vector<int> kWidths = availableLaneWidths();

    World world{80, 50};
    std::vector<std::unique_ptr<Light>> lights;
};

constexpr float kDenormal = std::numeric_limits<float>::denorm_min() * 37.0f;

TEST_F(HaloLanesTest, LanesGiveTheBitsOfThePlainKernel) {
#if !defined(__x86_64__)
    GTEST_SKIP() << "the plain kernel alone on this processor";
#endif
    ASSERT_TRUE(lanes::available(4));
    std::mt19937 random(151);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> exponent(-30.0f, 30.0f);
    const auto anyScale = [&] { return unit(random) * std::exp2(exponent(random)); };
    for (int scene = 0; scene < 150; ++scene) {
        lights.clear();
        world.haloLightCount = 0;
        const int count = 1 + scene % kRegistrySize;
        for (int i = 0; i < count; ++i) {
            const Vec3 toLight{unit(random) * 4, unit(random) * 4, unit(random) * 4};
            // Mostly the frame's own squared distance; sometimes any other value, a denormal,
            // or one just short of what the closest approach gives (the ray through the light).
            float eyeDistanceSquared = dot(toLight, toLight);
            if (i % 5 == 1) {
                eyeDistanceSquared = std::abs(anyScale());
            } else if (i % 5 == 2) {
                eyeDistanceSquared = kDenormal;
            }
            const float radius = i % 7 == 3 ? 0.0f : std::abs(unit(random)) * 0.2f;
            addLight(toLight, radius, eyeDistanceSquared);
        }
        for (int pixel = 0; pixel < 200; ++pixel) {
            Vec3 direction{unit(random), unit(random), unit(random)};
            if (pixel % 9 == 0) {
                // Straight at a light: the closest approach is the whole distance.
                const Light& target = *world.haloLights[pixel % count];
                direction = target.toLight * (1.0f / std::sqrt(target.eyeDistanceSquared));
            } else if (pixel % 9 == 1) {
                direction = {kDenormal, -kDenormal, 1.0f};
            } else {
                direction = direction * (1.0f / std::sqrt(dot(direction, direction)));
            }
            const float approach = dot(direction, world.haloLights[pixel % count]->toLight);
            const float distances[] = {0.0f,
                                       -0.0f,
                                       -unit(random),
                                       approach,
                                       std::nextafter(approach, 0.0f),
                                       approach * std::abs(unit(random)),
                                       anyScale(),
                                       kDenormal,
                                       std::numeric_limits<float>::max(),
                                       std::numeric_limits<float>::infinity(),
                                       std::numeric_limits<float>::quiet_NaN()};
            expectSameStrengths(direction, false, 0.0f);
            for (const float distance : distances) {
                expectSameStrengths(direction, true, distance);
            }
        }
    }
}

// The cases the rule branches on, one light each, against haloStrength's own answers.
TEST_F(HaloLanesTest, EveryBranchOfTheRule) {
    addLight({0, 0, 3}, 0.06f, 9.0f);                            // ahead: a rising halo
    addLight({0, 0, -3}, 0.06f, 9.0f);                           // behind the eye: none
    addLight({0, 0, 0.004f}, 0.06f, 0.004f * 0.004f);            // at the eye: capped
    addLight({0, 0, 2.4f}, 0.06f, std::nextafter(5.76f, 0.0f));  // through the light: capped
    addLight({3, 0, 0}, 0.06f, 9.0f);                            // level with the eye: none
    const Vec3 ahead{0, 0, 1};
    const auto everyDistance = [&] {
        expectSameStrengths(ahead, false, 0.0f);
        for (const float distance : {-1.0f, 0.0f, 0.5f, 3.0f, 100.0f}) {
            expectSameStrengths(ahead, true, distance);
        }
    };
    everyDistance();
    EXPECT_TRUE(world.haloLanes.approachesFinite);
    // A light so far that twice the closest approach is infinite, for that ray and for one
    // whose direction is not a unit's.
    addLight({0, 0, 3e38f}, 0.06f, 9.0f);
    everyDistance();
    EXPECT_FALSE(world.haloLanes.approachesFinite);
    lights.pop_back();
    --world.haloLightCount;
    expectSameStrengths({0, 3.0f, 1e38f}, false, 0.0f);
    EXPECT_TRUE(world.haloLanes.approachesFinite);
    // A distance from the eye whose size there the lanes cannot take from the frame's start.
    addLight({0, 0, 2}, 0.06f, std::numeric_limits<float>::quiet_NaN());
    everyDistance();
}

// The colours of pixels from their strengths: every strength near the threshold, beyond it and
// not finite, with light colours and backgrounds of every sign, infinite and NaN.
TEST_F(HaloLanesTest, ColoursGiveTheSumsOfThePlainLoop) {
#if !defined(__x86_64__)
    GTEST_SKIP() << "the plain loop alone on this processor";
#endif
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    std::mt19937 random(353);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const auto sameChannel = [](float lanes, float plain) {
        return std::bit_cast<std::uint32_t>(lanes) == std::bit_cast<std::uint32_t>(plain) ||
               (std::isnan(lanes) && std::isnan(plain));
    };
    const float thresholds[] = {kHaloThreshold, 0.0f, -0.0f, 0.5f, kNaN};
    const Vec3 backgrounds[] = {{}, {-0.0f, -0.0f, -0.0f}, {0.1f, -2.0f, kInfinity}, {kNaN, 1, 0}};
    for (int scene = 0; scene < 200; ++scene) {
        lights.clear();
        world.haloLightCount = 0;
        const int count = 1 + scene % kRegistrySize;
        for (int i = 0; i < count; ++i) {
            addLight({0, 0, 1}, 0.06f, 1.0f);
            const float odd[] = {-0.0f, kInfinity, -kInfinity, kNaN, unit(random) * 1e30f};
            lights.back()->color = {unit(random) * 2, i % 6 == 5 ? odd[scene % 5] : unit(random),
                                    std::abs(unit(random))};
        }
        fillHaloLanes(world);
        world.haloThreshold = thresholds[scene % 5];
        world.background = backgrounds[scene % 4];
        const float limit = world.haloThreshold;
        for (const int width : kWidths) {
            std::array<float, kHaloLaneCount * 8> strengths{};
            for (float& strength : strengths) {
                const float cases[] = {limit,
                                       std::nextafter(limit, kInfinity),
                                       std::nextafter(limit, -kInfinity),
                                       0.0f,
                                       -0.0f,
                                       kHaloCap,
                                       kInfinity,
                                       kNaN,
                                       unit(random),
                                       unit(random) * 1e-3f};
                strength = cases[random() % 10];
            }
            std::array<float, 8> red{}, green{}, blue{};
            haloColorPixelLanes(width, world.haloLanes, world.background, limit, strengths.data(),
                                red.data(), green.data(), blue.data());
            for (int p = 0; p < width; ++p) {
                const Vec3 plain = haloColorPlain(world, strengths.data() + p, width);
                ASSERT_TRUE(sameChannel(red[p], plain.x) && sameChannel(green[p], plain.y) &&
                            sameChannel(blue[p], plain.z))
                    << width << " lanes, scene " << scene << ", pixel " << p << ": (" << red[p]
                    << ", " << green[p] << ", " << blue[p] << ") against (" << plain.x << ", "
                    << plain.y << ", " << plain.z << ")";
            }
        }
    }
}

}  // namespace
}  // namespace raytracer
