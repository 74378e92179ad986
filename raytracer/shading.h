// The colour of a hit, and the glow of a halo light on the current pixel's ray. Both run inside
// renderFrame and read the per-frame lists and per-pixel state it has prepared in the World.
#pragma once

#include "raytracer/vec3.h"

namespace raytracer {

struct World;
struct Light;
class SceneObject;

// Largest halo strength of one light on one pixel.
inline constexpr float kHaloCap = 10.0f;

// Colour of the point `point` of activeObjects[objectIndex], reached by a ray of unit direction
// `direction`: ambient, the diffuse and highlight terms of each unblocked light facing it, and
// for a mirror what its reflected ray meets, shaded recursively while world.depthLeft allows.
// depthLeft is the same after the call as before.
Vec3 shade(World& world, int objectIndex, const Vec3& point, const Vec3& direction);

// shade's steps after ambient, for callers that shade a block of points together.
// `out` plus, one light after the other, the diffuse and highlight terms of every illuminating
// light that faces the point of `surface` and is not blocked.
Vec3 addDirectLight(const World& world, const SceneObject* surface, const Vec3& point,
                    const Vec3& normal, Vec3 out);
// For a mirror: `out` mixed with the shading of what the ray of unit `direction` reflected at
// `point` meets first, if anything; world.depthLeft counts the level of `point` already.
Vec3 addReflection(World& world, const SceneObject* surface, const Vec3& point,
                   const Vec3& direction, const Vec3& normal, Vec3 out);
// addReflection's steps, for callers that search a block's reflected rays together: the ray
// reflected, the nearest active object it meets (-1 for none; nearestT, kMiss before, then its
// parameter), and `out` mixed with that object's shading.
inline Vec3 reflectedDirection(const Vec3& direction, const Vec3& normal) {
    return direction - (2.0f * dot(direction, normal)) * normal;
}
int nearestReflected(const World& world, const SceneObject* surface, const Vec3& point,
                     const Vec3& reflected, float& nearestT);
Vec3 addSeenReflection(World& world, const SceneObject* surface, const Vec3& point,
                       const Vec3& reflected, int nearest, float nearestT, Vec3 out);

// Strength of the light's halo on the current pixel, its interval updated for the pixel. With a
// hit, `hitDistance` is the hit's distance along the unit ray and cuts the halo short.
float haloStrength(const Light& light, bool hit, float hitDistance);

}  // namespace raytracer
