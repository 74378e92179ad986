// The halo lights of a frame laid out lane by lane, so that a pixel's halo strengths come four
// or eight lights at a time: the same operations as Light::updateHaloInterval and haloStrength,
// in the same order and precision, on every lane, so every strength has the same bits. The lanes
// are the compiler's vector types, four wide (SSE2 on every x86-64 processor) or eight (AVX2,
// where the processor has it); other processors have the plain kernel only.
#pragma once

#include <array>
#include <cstdint>

#include "raytracer/vec3.h"

namespace raytracer {

struct Light;
struct World;

// Room for every halo light, in whole blocks of the widest lanes.
inline constexpr int kHaloLaneCount = 32;

struct HaloLanes {
    int count = 0;
    alignas(32) std::array<float, kHaloLaneCount> toLightX{};
    alignas(32) std::array<float, kHaloLaneCount> toLightY{};
    alignas(32) std::array<float, kHaloLaneCount> toLightZ{};
    alignas(32) std::array<float, kHaloLaneCount> eyeDistanceSquared{};
    alignas(32) std::array<float, kHaloLaneCount> haloRadius{};
    // The apparent size at the eye, where every pixel's interval starts: haloRadius over the
    // eye's distance. (0 - 2 closestApproach) * 0 + eyeDistanceSquared has the bits of
    // eyeDistanceSquared for a finite closest approach, provided that is neither -0 nor NaN:
    // sizesAtEyeHold.
    bool sizesAtEyeHold = false;
    // Whether every toLight component lies within +-2^120, so that the closest approach of every
    // ray whose direction components lie within +-2, and twice it, are finite (each product
    // within 2^121, their sum within 2^123): the start is then sizeAtEye for every light.
    bool approachesFinite = false;
    alignas(32) std::array<float, kHaloLaneCount> sizeAtEye{};
    // The lights' colours, channel by channel.
    std::array<float, kHaloLaneCount> colorX{};
    std::array<float, kHaloLaneCount> colorY{};
    std::array<float, kHaloLaneCount> colorZ{};
};

// The lanes of world.haloLights, whose toLight and eyeDistanceSquared are this frame's.
void fillHaloLanes(World& world);

// strengths[i] = haloStrength of halo light i for the pixel whose unit ray is rayDirUnit, its
// interval updated; hitDistance counts only with a hit. The lanes past the lights' count get
// values of no meaning. `strengths` has room for kHaloLaneCount floats.
void haloStrengths(const World& world, bool hit, float hitDistance, float* strengths);

// The kernels haloStrengths chooses from: the plain one through the lights themselves, and the
// lanes `width` (4 or 8) lights at a time, where lanes::available(width).
void haloStrengthsPlain(const World& world, bool hit, float hitDistance, float* strengths);
void haloStrengthsLanes(int width, const HaloLanes& lanes, const Vec3& rayDirUnit, bool hit,
                        float hitDistance, float* strengths);
// The same for `width` neighbouring pixels at once, a lane each, where lanes::available(width):
// pixel p's unit ray (unitX[p], unitY[p], unitZ[p]), hit (hits[p] all ones, or 0) and
// hitDistance; light i's strength for it in strengths[i * width + p]. Each strength has the bits
// haloStrengths gives that pixel.
void haloStrengthsPixelLanes(int width, const HaloLanes& lanes, const float* unitX,
                             const float* unitY, const float* unitZ, const std::int32_t* hits,
                             const float* hitDistances, float* strengths);

// A pixel's colour before its shading: the background plus, light by light, each halo light's
// colour times its strength (strengths[i * stride] for light i) where that is above the
// world's haloThreshold.
Vec3 haloColorPlain(const World& world, const float* strengths, int stride);
// The same for `width` neighbouring pixels at once, a lane each, where lanes::available(width),
// from haloStrengthsPixelLanes' strengths: pixel p's colour in (red[p], green[p], blue[p]), each
// channel with the bits haloColorPlain gives that pixel (NaNs aside, whose bits no pixel keeps).
void haloColorPixelLanes(int width, const HaloLanes& lanes, const Vec3& background, float threshold,
                         const float* strengths, float* red, float* green, float* blue);

}  // namespace raytracer
