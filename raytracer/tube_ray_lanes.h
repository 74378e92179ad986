// The frame's tubes laid out lane by lane, so that a secondary ray meets every tube eight at a
// time (AVX2) or four (SSE2): Tube::intersectRay's operations in the same order and precision on
// every lane, its early answers taken by selects, so that each lane's parameter has the bits the
// tube's own test gives; other processors have the plain kernel only.
#pragma once

#include <array>
#include <cstdint>

#include "raytracer/vec3.h"

namespace raytracer {

struct World;

// Room for every active object, in whole blocks of the widest lanes.
inline constexpr int kTubeLaneCount = 32;

struct TubeLanes {
    int count = 0;
    // Lane l holds activeObjects[objectIndex[l]]; laneOf[i] is the lane of activeObjects[i],
    // -1 for an object that is not exactly a Tube (every object, until the lanes are filled).
    std::array<std::int32_t, kTubeLaneCount> objectIndex{};
    std::array<std::int32_t, kTubeLaneCount> laneOf = [] {
        std::array<std::int32_t, kTubeLaneCount> none;
        none.fill(-1);
        return none;
    }();
    alignas(32) std::array<float, kTubeLaneCount> positionX{};
    alignas(32) std::array<float, kTubeLaneCount> positionY{};
    alignas(32) std::array<float, kTubeLaneCount> positionZ{};
    alignas(32) std::array<float, kTubeLaneCount> axisX{};
    alignas(32) std::array<float, kTubeLaneCount> axisY{};
    alignas(32) std::array<float, kTubeLaneCount> axisZ{};
    alignas(32) std::array<float, kTubeLaneCount> halfLength{};
    alignas(32) std::array<float, kTubeLaneCount> radiusSquared{};
};

// The lanes of world.activeObjects' tubes, as prepared for this frame.
void fillTubeLanes(World& world);

// t[l] = the intersectRay answer of lane l's tube for the ray, for every lane below the count;
// `t` has room for kTubeLaneCount floats, and the lanes past the count get values of no meaning.
void tubeRays(const World& world, const Vec3& origin, const Vec3& direction,
              float directionLengthSquared, float* t);

// The kernels tubeRays chooses from: the plain one through the tubes themselves, and the lanes
// `width` (4 or 8) tubes at a time, where lanes::available(width).
void tubeRaysPlain(const World& world, const Vec3& origin, const Vec3& direction,
                   float directionLengthSquared, float* t);
void tubeRaysLanes(int width, const TubeLanes& lanes, const Vec3& origin, const Vec3& direction,
                   float directionLengthSquared, float* t);

}  // namespace raytracer
