#include "raytracer/shading.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "numeric/float_powers.h"
#include "raytracer/engine_settings.h"
#include "raytracer/fast_inv_sqrt.h"
#include "raytracer/light.h"
#include "raytracer/scene_object.h"
#include "raytracer/shadow_rays.h"
#include "raytracer/tube_ray_lanes.h"
#include "raytracer/world.h"

namespace raytracer {

namespace {

bool isBlack(const Vec3& color) {
    return color.x == 0.0f && color.y == 0.0f && color.z == 0.0f;
}

}  // namespace

Vec3 addDirectLight(const World& world, const SceneObject* surface, const Vec3& point,
                    const Vec3& normal, Vec3 out) {
    const bool receivesShadows = (surface->flags & kReceivesShadows) != 0;
    for (int i = 0; i < world.shadingLightCount; ++i) {
        const Light* light = world.shadingLights[i];
        const Vec3 toLight = light->position - point;
        if ((light->flags & kLightOn) == 0) {
            continue;
        }
        const float facing = dot(toLight, normal);
        if (facing <= 0.0f) {
            continue;
        }
        const float distanceSquared = dot(toLight, toLight);
        const float inverseDistance = fastInvSqrt(distanceSquared);
        if (isBlack(light->color)) {
            continue;
        }
        if (receivesShadows && (light->flags & kLightCastsShadows) != 0 &&
            inShadow(world, i, surface, point, toLight, distanceSquared)) {
            continue;
        }
        const float cosine = facing * inverseDistance;
        const float falloff = 1.0f / distanceSquared;
        const float highlight = numeric::exp2Float(static_cast<float>(surface->specularExponent) *
                                                   numeric::log2Float(cosine));
        out = out + (light->color * surface->color) * (cosine * falloff) +
              surface->specularColor * (highlight * falloff);
    }
    return out;
}

Vec3 shade(World& world, int objectIndex, const Vec3& point, const Vec3& direction) {
    const SceneObject* surface = world.activeObjects[objectIndex];
    const Vec3 normal = surface->normalAt(point);
    Vec3 out = surface->color * world.ambient;

    // Out of levels: ambient only, nothing deeper is traced.
    if (--world.depthLeft < 0) {
        ++world.depthLeft;
        return out;
    }
    out = addDirectLight(world, surface, point, normal, out);
    if ((surface->flags & kReflective) != 0) {
        out = addReflection(world, surface, point, direction, normal, out);
    }
    ++world.depthLeft;
    return out;
}

// Apart from shade, whose stack and registers it would otherwise weigh on for every surface,
// reflecting or not.
[[gnu::noinline]] int nearestReflected(const World& world, const SceneObject* surface,
                                       const Vec3& point, const Vec3& reflected, float& nearestT) {
    int nearest = -1;
    // No far limit for reflected rays.
    std::array<float, kTubeLaneCount> tubeT;
    tubeRays(world, point, reflected, 1.0f, tubeT.data());
    for (int i = 0; i < world.activeCount; ++i) {
        const SceneObject* candidate = world.activeObjects[i];
        if (candidate == surface || (candidate->flags & kNotReflected) != 0) {
            continue;
        }
        const int lane = world.tubeLanes.laneOf[i];
        const float t = lane >= 0 ? tubeT[lane] : candidate->intersectRay(point, reflected, 1.0f);
        if (t < nearestT) {
            nearest = i;
            nearestT = t;
        }
    }
    return nearest;
}

Vec3 addReflection(World& world, const SceneObject* surface, const Vec3& point,
                   const Vec3& direction, const Vec3& normal, Vec3 out) {
    const Vec3 reflected = reflectedDirection(direction, normal);
    float nearestT = kMiss;
    const int nearest = nearestReflected(world, surface, point, reflected, nearestT);
    return addSeenReflection(world, surface, point, reflected, nearest, nearestT, out);
}

Vec3 addSeenReflection(World& world, const SceneObject* surface, const Vec3& point,
                       const Vec3& reflected, int nearest, float nearestT, Vec3 out) {
    if (nearest >= 0) {
        const Vec3 seen = shade(world, nearest, point + reflected * nearestT, reflected);
        out = out * kSurfaceWeight + (seen * surface->color) * kReflectionWeight;
    }
    return out;
}

float haloStrength(const Light& light, bool hit, float hitDistance) {
    if (light.haloEnd <= light.haloStart) {
        return 0.0f;
    }
    // haloRadius over the distance from the light of the ray point at distance x from the eye.
    // For a ray through the light, rounding can leave the squared distance just below zero,
    // which the inverse square root's table does not cover: it is zero there.
    const auto apparentSize = [&light](float x) {
        const float distanceSquared =
            (x - 2.0f * light.closestApproach) * x + light.eyeDistanceSquared;
        return light.haloRadius * fastInvSqrt(std::max(distanceSquared, 0.0f));
    };
    float x = light.haloEnd;
    if (hit) {
        x = hitDistance < light.haloStart ? light.haloStart
            : hitDistance > light.haloEnd ? light.haloEnd
                                          : hitDistance;
    }
    const float end = apparentSize(x);
    if (end > kHaloCap) {
        return kHaloCap;
    }
    const float start = apparentSize(light.haloStart);
    if (start > end) {
        return 0.0f;
    }
    if (hit && hitDistance <= light.haloStart) {
        return 0.0f;
    }
    return end - start;
}

}  // namespace raytracer
