// The tracer's constants.
#pragma once

namespace raytracer {

// Smallest ray parameter an object's intersection accepts.
inline constexpr float kHitEpsilon = 0.001f;
// A primary ray ignores hits at this parameter (in units of its unnormalised direction) or beyond.
inline constexpr float kFarLimit = 15.0f;
// Share of a mirror's own shading, and of the colour it reflects, when a reflection is found.
inline constexpr float kSurfaceWeight = 0.8f;
inline constexpr float kReflectionWeight = 0.5f;
// A halo this weak or weaker adds nothing to a pixel (World::haloThreshold's default).
inline constexpr float kHaloThreshold = 1.0f / 255.0f;

}  // namespace raytracer
