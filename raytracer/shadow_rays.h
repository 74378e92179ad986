// Shadow rays: whether anything blocks the way from a lit point to a shading light, for one point
// or for a block of up to eight, a lane each.
#pragma once

#include <array>

#include "raytracer/vec3.h"

namespace raytracer {

struct World;
class SceneObject;
struct ShadowCone;

// Whether an active object lies between `point` of `surface` and the end of `toLight`, the ray to
// shading light `lightIndex`; distanceSquared is dot(toLight, toLight).
bool inShadow(const World& world, int lightIndex, const SceneObject* surface, const Vec3& point,
              const Vec3& toLight, float distanceSquared);

// Up to 8 shadow rays to shading light lightIndex, a lane each.
struct ShadowRayLanes {
    alignas(32) std::array<float, 8> pointX, pointY, pointZ, toLightX, toLightY, toLightZ,
        distanceSquared;
    std::array<const SceneObject*, 8> surface;

    void set(int lane, const SceneObject* from, const Vec3& point, const Vec3& toLight,
             float squaredDistance) {
        pointX[lane] = point.x;
        pointY[lane] = point.y;
        pointZ[lane] = point.z;
        toLightX[lane] = toLight.x;
        toLightY[lane] = toLight.y;
        toLightZ[lane] = toLight.z;
        distanceSquared[lane] = squaredDistance;
        surface[lane] = from;
    }
    Vec3 pointAt(int lane) const { return {pointX[lane], pointY[lane], pointZ[lane]}; }
    Vec3 toLightAt(int lane) const { return {toLightX[lane], toLightY[lane], toLightZ[lane]}; }
};

// Bit i set for each lane i among the set bits of `lanes` that inShadow says is in shadow.
int shadowedLanes(const World& world, int lightIndex, const ShadowRayLanes& rays, int lanes);

// The kernels shadowedLanes chooses from: the plain one through inShadow, and the lanes `width`
// (4 or 8) rays at a time, where lanes::available(width): the cones' tests in doubles, the
// tubes' own in floats.
int shadowedLanesPlain(const World& world, int lightIndex, const ShadowRayLanes& rays, int lanes);
int shadowedLanesLanes(int width, const World& world, int lightIndex, const ShadowRayLanes& rays,
                       int lanes);

// Bit i set for each of the eight lanes whose ray `cone` clears (ShadowCone::clears), by the
// cone itself and on the lanes of shadowedLanesLanes.
int clearedLanesPlain(const ShadowCone& cone, const ShadowRayLanes& rays);
int clearedLanesLanes(int width, const ShadowCone& cone, const ShadowRayLanes& rays);

}  // namespace raytracer
