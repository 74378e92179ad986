#include "raytracer/shadow_rays.h"

#include "raytracer/scene_object.h"
#include "raytracer/world.h"

namespace raytracer {

// An object whose cone clears the ray would not block it either.
// (The tubes' lanes, which answer every tube at once, cost more here than the cones, which
// clear most tubes with a few products and predictable branches.)
bool inShadow(const World& world, int lightIndex, const SceneObject* surface, const Vec3& point,
              const Vec3& toLight, float distanceSquared) {
    const bool selfShadowing = (surface->flags & kSelfShadowing) != 0;
    const auto& cones = world.shadowCones[lightIndex];
    const ShadowCone::Ray ray(toLight, distanceSquared);
    for (int i = 0; i < world.activeCount; ++i) {
        if (world.shortcutsEnabled && cones[i].clears(ray)) {
            continue;
        }
        const SceneObject* occluder = world.activeObjects[i];
        if ((occluder->flags & kCastsNoShadow) != 0 || (occluder == surface && !selfShadowing)) {
            continue;
        }
        if (occluder->intersectRay(point, toLight, distanceSquared) < 1.0f) {
            return true;
        }
    }
    return false;
}

int shadowedLanesPlain(const World& world, int lightIndex, const ShadowRayLanes& rays, int lanes) {
    int shadowed = 0;
    for (int i = 0; i < 8; ++i) {
        if ((lanes & (1 << i)) == 0) {
            continue;
        }
        const Vec3 point{rays.pointX[i], rays.pointY[i], rays.pointZ[i]};
        const Vec3 toLight{rays.toLightX[i], rays.toLightY[i], rays.toLightZ[i]};
        if (inShadow(world, lightIndex, rays.surface[i], point, toLight, rays.distanceSquared[i])) {
            shadowed |= 1 << i;
        }
    }
    return shadowed;
}

int shadowedLanes(const World& world, int lightIndex, const ShadowRayLanes& rays, int lanes) {
    return shadowedLanesPlain(world, lightIndex, rays, lanes);
}

}  // namespace raytracer
