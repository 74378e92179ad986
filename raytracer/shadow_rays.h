// Shadow rays: whether anything blocks the way from a lit point to a shading light, for one point
// or for a block of up to eight, a lane each.
#pragma once

#include <array>

#include "raytracer/vec3.h"

namespace raytracer {

struct World;
class SceneObject;

// Whether an active object lies between `point` of `surface` and the end of `toLight`, the ray to
// shading light `lightIndex`; distanceSquared is dot(toLight, toLight).
bool inShadow(const World& world, int lightIndex, const SceneObject* surface, const Vec3& point,
              const Vec3& toLight, float distanceSquared);

// Up to 8 shadow rays to shading light lightIndex, a lane each.
struct ShadowRayLanes {
    alignas(32) std::array<float, 8> pointX, pointY, pointZ, toLightX, toLightY, toLightZ,
        distanceSquared;
    std::array<const SceneObject*, 8> surface;
};

// Bit i set for each lane i among the set bits of `lanes` that inShadow says is in shadow.
int shadowedLanes(const World& world, int lightIndex, const ShadowRayLanes& rays, int lanes);
int shadowedLanesPlain(const World& world, int lightIndex, const ShadowRayLanes& rays, int lanes);

}  // namespace raytracer
