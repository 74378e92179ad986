// A point light. Its flags give it two separate roles: lighting surfaces (with or without
// shadows) and a halo, a glow added along every primary ray that passes near it.
#pragma once

#include <cstdint>

#include "raytracer/vec3.h"

namespace raytracer {

struct World;

// Bits of Light::flags.
inline constexpr std::uint32_t kLightOn = 0x1;
inline constexpr std::uint32_t kLightIlluminates = 0x4;
inline constexpr std::uint32_t kLightCastsShadows = 0x8;
inline constexpr std::uint32_t kLightHalo = 0x10;

struct Light {
    // Registers the light at the end of the world's lights; flags and halo start cleared.
    Light(const Vec3& position, World* world, const Vec3& color);

    // A positive radius turns the halo on, anything else off.
    void setHaloRadius(float r);
    // Per pixel, for a halo light: the stretch of the pixel's unit ray over which its halo is
    // summed, from the eye to the ray point nearest the light. Not clamped: a light behind the
    // eye gives an empty interval.
    void updateHaloInterval();

    Vec3 position;
    World* world = nullptr;
    Vec3 color;  // components above 1 allowed
    std::uint32_t flags = 0;
    float haloRadius = 0.0f;
    Vec3 toLight;  // position - eye, each frame
    float closestApproach = 0.0f;
    float haloStart = 0.0f;
    float haloEnd = 0.0f;
    float eyeDistanceSquared = 0.0f;
};

}  // namespace raytracer
