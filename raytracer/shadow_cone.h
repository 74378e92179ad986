// A shortcut for shadow rays that cannot be blocked. Every hit an object's intersectRay reports
// lies, rounding included, inside a ball about its position (hitReach); seen from a light, that
// ball fills a cone, and a ray to the light that leaves the light outside the cone passes the
// object by. Where the cone says so, the object's own test would have answered "no hit before the
// light" too, so the shadow is the same whether it runs or not.
#pragma once

#include "raytracer/vec3.h"

namespace raytracer {

class SceneObject;

struct ShadowCone {
    // From `light`'s position for `object`; a cone that clears nothing when the object has no
    // finite reach or the light is inside its ball.
    void build(const Vec3& light, const SceneObject& object);

    // True only if the ray from a point to point + toLight, with distanceSquared its squared
    // length as the caller computed it, cannot be blocked by the object.
    bool clears(const Vec3& toLight, float distanceSquared) const {
        const double lengthSquared = distanceSquared;
        if (!(lengthSquared <= longestSquared)) {
            return false;
        }
        // The ray, run back from the light, is at angle phi from the light-to-object direction;
        // it misses the ball when it points away (s <= 0) or cos^2 phi < 1 - reach^2 / |offset|^2.
        const double s = toLight.x * offsetX + toLight.y * offsetY + toLight.z * offsetZ;
        return s <= 0.0 || s * s < lengthSquared * outsideSquared;
    }

    // light - object position, and |light - object position|^2 - reach^2.
    double offsetX = 0.0;
    double offsetY = 0.0;
    double offsetZ = 0.0;
    double outsideSquared = 0.0;
    // The squared length of the longest ray the cone judges; -1: it judges none.
    double longestSquared = -1.0;
};

}  // namespace raytracer
