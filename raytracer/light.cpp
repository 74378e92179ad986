/*
 * Registers lights with their World and maintains each halo's flag and extent.
 */
#include "raytracer/light.h"

#include "raytracer/world.h"

namespace raytracer {

Light::Light(const Vec3& position, World* world, const Vec3& color)
    : position(position), world(world), color(color) {
    world->addLight(this);
}

void Light::setHaloRadius(float r) {
    haloRadius = r;
    if (r > 0.0f) {
        flags |= kLightHalo;
    } else {
        flags &= ~kLightHalo;
    }
}

void Light::updateHaloInterval() {
    // rayDirUnit has length 1, so the dot product is a distance along the ray.
    closestApproach = dot(world->rayDirUnit, toLight);
    haloStart = 0.0f;
    haloEnd = closestApproach;
}

}  // namespace raytracer
