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

    // A shadow ray from a point to point + toLight, distanceSquared its squared length as the
    // caller computed it, in the form every cone reads it in.
    struct Ray {
        Ray(const Vec3& toLight, float distanceSquared)
            : x(toLight.x), y(toLight.y), z(toLight.z), lengthSquared(distanceSquared) {}
        double x;
        double y;
        double z;
        double lengthSquared;
    };

    // True only if the ray cannot be blocked by the object.
    bool clears(const Ray& ray) const {
        if (!(ray.lengthSquared <= longestSquared)) {
            return false;
        }
        // The ray, run back from the light, is at angle phi from the light-to-object direction;
        // it misses the ball when it points away (s <= 0) or cos^2 phi < 1 - reach^2 / |offset|^2.
        const double s = ray.x * offsetX + ray.y * offsetY + ray.z * offsetZ;
        return s <= 0.0 || s * s < ray.lengthSquared * outsideSquared;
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
