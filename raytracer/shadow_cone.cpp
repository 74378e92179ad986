#include "raytracer/shadow_cone.h"

#include <cmath>

#include "raytracer/scene_object.h"

namespace raytracer {

namespace {

// How far, in units of the light's distance from the object, the rays the cone judges may reach:
// far enough for the points of a scene that holds the object, short enough to keep the reach's
// rounding margin, which grows with the square of it, small.
constexpr double kLongestRay = 8.0;

}  // namespace

void ShadowCone::build(const Vec3& light, const SceneObject& object) {
    offsetX = static_cast<double>(light.x) - object.position.x;
    offsetY = static_cast<double>(light.y) - object.position.y;
    offsetZ = static_cast<double>(light.z) - object.position.z;
    const double distanceSquared = offsetX * offsetX + offsetY * offsetY + offsetZ * offsetZ;
    const double distance = std::sqrt(distanceSquared);
    const double longest = kLongestRay * distance;
    // A ray's origin lies within longest of the light and so within longest + distance of the
    // object; the slack covers the rounding of that sum and of the squared length the ray brings.
    const double reach = object.hitReach((longest + distance) * (1.0 + 1e-6));
    outsideSquared = distanceSquared - reach * reach;
    longestSquared = -1.0;
    // Both finite, and the light outside the ball with room to spare for this rounding in double.
    if (std::isfinite(reach) && std::isfinite(distanceSquared) &&
        outsideSquared > 1e-6 * distanceSquared) {
        longestSquared = longest * longest;
    }
}

}  // namespace raytracer
