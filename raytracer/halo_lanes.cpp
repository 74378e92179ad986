#include "raytracer/halo_lanes.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "raytracer/fast_inv_sqrt.h"
#include "raytracer/float_lanes.h"
#include "raytracer/inv_sqrt_lanes.h"
#include "raytracer/light.h"
#include "raytracer/shading.h"
#include "raytracer/world.h"

namespace raytracer {

void fillHaloLanes(World& world) {
    HaloLanes& lanes = world.haloLanes;
    lanes.count = world.haloLightCount;
    lanes.sizesAtEyeHold = true;
    lanes.approachesFinite = true;
    for (int i = 0; i < lanes.count; ++i) {
        const Light& light = *world.haloLights[i];
        lanes.toLightX[i] = light.toLight.x;
        lanes.toLightY[i] = light.toLight.y;
        lanes.toLightZ[i] = light.toLight.z;
        lanes.eyeDistanceSquared[i] = light.eyeDistanceSquared;
        lanes.haloRadius[i] = light.haloRadius;
        lanes.colorX[i] = light.color.x;
        lanes.colorY[i] = light.color.y;
        lanes.colorZ[i] = light.color.z;
        const float distanceSquared = light.eyeDistanceSquared;
        const bool holds = distanceSquared >= 0.0f && !std::signbit(distanceSquared);
        lanes.sizeAtEye[i] = holds ? light.haloRadius * fastInvSqrt(distanceSquared) : 0.0f;
        lanes.sizesAtEyeHold = lanes.sizesAtEyeHold && holds;
        const auto modest = [](float component) { return std::abs(component) <= 0x1p120f; };
        lanes.approachesFinite = lanes.approachesFinite && modest(light.toLight.x) &&
                                 modest(light.toLight.y) && modest(light.toLight.z);
    }
}

void haloStrengthsPlain(const World& world, bool hit, float hitDistance, float* strengths) {
    for (int i = 0; i < world.haloLightCount; ++i) {
        Light& light = *world.haloLights[i];
        light.updateHaloInterval();
        strengths[i] = haloStrength(light, hit, hitDistance);
    }
}

Vec3 haloColorPlain(const World& world, const float* strengths, int stride) {
    Vec3 color = world.background;
    for (int i = 0; i < world.haloLightCount; ++i) {
        const float strength = strengths[i * stride];
        if (strength > world.haloThreshold) {
            color = color + world.haloLights[i]->color * strength;
        }
    }
    return color;
}

#if defined(__x86_64__)

namespace {

using lanes::broadcast;
using lanes::invSqrt;
using lanes::Lanes;
using lanes::load;
using lanes::select;

// Whether every light's start is its sizeAtEye for the rays of directions dirX, dirY and dirZ:
// see HaloLanes::approachesFinite.
template <int kWidth>
[[gnu::always_inline]] inline bool startsAtEye(const HaloLanes& lanes,
                                               typename Lanes<kWidth>::Floats dirX,
                                               typename Lanes<kWidth>::Floats dirY,
                                               typename Lanes<kWidth>::Floats dirZ) {
    using Floats = typename Lanes<kWidth>::Floats;
    using Bits = typename Lanes<kWidth>::Bits;
    const auto modest = [](Floats component) __attribute__((always_inline)) {
        const Floats magnitude =
            reinterpret_cast<Floats>(reinterpret_cast<Bits>(component) & std::uint32_t{0x7FFFFFFF});
        return magnitude <= broadcast<Floats>(2.0f);
    };
    return lanes.sizesAtEyeHold && lanes.approachesFinite &&
           lanes::allSet<kWidth>(modest(dirX) & modest(dirY) & modest(dirZ));
}

// haloRadius over the distance from the light of the ray point at distance x from the eye.
template <int kWidth>
[[gnu::always_inline]] inline typename Lanes<kWidth>::Floats apparentSize(
    typename Lanes<kWidth>::Floats x, typename Lanes<kWidth>::Floats twiceApproach,
    typename Lanes<kWidth>::Floats eyeDistanceSquared, typename Lanes<kWidth>::Floats radius) {
    using Floats = typename Lanes<kWidth>::Floats;
    const Floats zero = broadcast<Floats>(0.0f);
    // Squared distance from the light to the ray point, factored. With approach 3, squared eye
    // distance 25 and x = 3, it is (3 - 6) * 3 + 25 = 16. Rounding can push it below zero when the
    // ray passes through the light.
    const Floats distanceSquared = (x - twiceApproach) * x + eyeDistanceSquared;
    // Below zero reads as zero, as std::max(d, 0) has it (NaN stays).
    return radius * invSqrt<kWidth>(select<kWidth>(zero > distanceSquared, zero, distanceSquared));
}

// What a ray's hit makes of its halos, lane by lane: whether there is one (all ones), its
// distance along the unit ray, and whether it lies before the eye or at it, where it hides
// every halo (the interval starts at the eye).
template <int kWidth>
struct HitLanes {
    using Floats = typename Lanes<kWidth>::Floats;
    using Mask = typename Lanes<kWidth>::Mask;
    HitLanes(Mask hitMask, Floats hitDistance)
        : hit(hitMask),
          distance(hitDistance),
          beforeEye(hitDistance < broadcast<Floats>(0.0f)),
          atStart(hitMask & (hitDistance <= broadcast<Floats>(0.0f))) {}
    Mask hit;
    Floats distance;
    Mask beforeEye;
    Mask atStart;
};

// updateHaloInterval and haloStrength on every lane for light i of `lanes`, whose values the
// lanes take from `light(array, i)` (a load of kWidth lights or one light's broadcast), for rays
// whose unit directions are dirX, dirY and dirZ; atEye is what startsAtEye says of them.
template <int kWidth, typename Light>
[[gnu::always_inline]] inline typename Lanes<kWidth>::Floats strengthOnLanes(
    const HaloLanes& lanes, int i, Light light, typename Lanes<kWidth>::Floats dirX,
    typename Lanes<kWidth>::Floats dirY, typename Lanes<kWidth>::Floats dirZ, bool atEye,
    const HitLanes<kWidth>& hit) {
    using Floats = typename Lanes<kWidth>::Floats;
    const Floats zero = broadcast<Floats>(0.0f);
    const Floats radius = light(lanes.haloRadius, i);
    const Floats eyeDistanceSquared = light(lanes.eyeDistanceSquared, i);
    // updateHaloInterval: the interval runs from 0 to the closest approach.
    const Floats approach = dirX * light(lanes.toLightX, i) + dirY * light(lanes.toLightY, i) +
                            dirZ * light(lanes.toLightZ, i);
    const Floats twiceApproach = broadcast<Floats>(2.0f) * approach;
    const Floats onHit = select<kWidth>(
        hit.beforeEye, zero, select<kWidth>(hit.distance > approach, approach, hit.distance));
    const Floats x = select<kWidth>(hit.hit, onHit, approach);
    const Floats end = apparentSize<kWidth>(x, twiceApproach, eyeDistanceSquared, radius);
    const Floats start =
        atEye ? light(lanes.sizeAtEye, i)
              : apparentSize<kWidth>(zero, twiceApproach, eyeDistanceSquared, radius);
    Floats strength = select<kWidth>(hit.atStart, zero, end - start);
    strength = select<kWidth>(start > end, zero, strength);
    strength =
        select<kWidth>(end > broadcast<Floats>(kHaloCap), broadcast<Floats>(kHaloCap), strength);
    return select<kWidth>(approach <= zero, zero, strength);
}

// The lights from `first` up to `end`, kWidth at a time.
template <int kWidth>
[[gnu::always_inline]] inline void strengthsOnLanes(const HaloLanes& lanes, int first, int end,
                                                    const Vec3& rayDirUnit, bool hit,
                                                    float hitDistance, float* strengths) {
    using Floats = typename Lanes<kWidth>::Floats;
    using Mask = typename Lanes<kWidth>::Mask;
    const HitLanes<kWidth> hitLanes(broadcast<Mask>(hit ? -1 : 0), broadcast<Floats>(hitDistance));
    const auto light = [](const auto& values, int i) __attribute__((always_inline)) {
        return load<Floats>(&values[i]);
    };
    const Floats dirX = broadcast<Floats>(rayDirUnit.x);
    const Floats dirY = broadcast<Floats>(rayDirUnit.y);
    const Floats dirZ = broadcast<Floats>(rayDirUnit.z);
    const bool atEye = startsAtEye<kWidth>(lanes, dirX, dirY, dirZ);
    for (int i = first; i < end; i += kWidth) {
        const Floats strength =
            strengthOnLanes<kWidth>(lanes, i, light, dirX, dirY, dirZ, atEye, hitLanes);
        std::memcpy(strengths + i, &strength, sizeof strength);
    }
}

// Every light for kWidth neighbouring pixels, a lane each: per pixel the steps of
// strengthsOnLanes, so that each (pixel, light) gets the same bits.
template <int kWidth>
[[gnu::always_inline]] inline void strengthsOfPixels(const HaloLanes& lanes, const float* unitX,
                                                     const float* unitY, const float* unitZ,
                                                     const std::int32_t* hits,
                                                     const float* hitDistances, float* strengths) {
    using Floats = typename Lanes<kWidth>::Floats;
    using Mask = typename Lanes<kWidth>::Mask;
    Mask hit;
    std::memcpy(&hit, hits, sizeof hit);
    const HitLanes<kWidth> hitLanes(hit, load<Floats>(hitDistances));
    const auto light = [](const auto& values, int i) __attribute__((always_inline)) {
        return broadcast<Floats>(values[i]);
    };
    const Floats dirX = load<Floats>(unitX);
    const Floats dirY = load<Floats>(unitY);
    const Floats dirZ = load<Floats>(unitZ);
    const bool atEye = startsAtEye<kWidth>(lanes, dirX, dirY, dirZ);
    for (int i = 0; i < lanes.count; ++i) {
        const Floats strength =
            strengthOnLanes<kWidth>(lanes, i, light, dirX, dirY, dirZ, atEye, hitLanes);
        std::memcpy(strengths + i * kWidth, &strength, sizeof strength);
    }
}

// haloColorPlain for kWidth neighbouring pixels, a lane each: each sum taken or left as the
// plain loop's branch has it.
template <int kWidth>
[[gnu::always_inline]] inline void colorsOfPixels(const HaloLanes& lanes, const Vec3& background,
                                                  float threshold, const float* strengths,
                                                  float* red, float* green, float* blue) {
    using Floats = typename Lanes<kWidth>::Floats;
    Floats x = broadcast<Floats>(background.x);
    Floats y = broadcast<Floats>(background.y);
    Floats z = broadcast<Floats>(background.z);
    const Floats limit = broadcast<Floats>(threshold);
    for (int i = 0; i < lanes.count; ++i) {
        const Floats strength = load<Floats>(strengths + i * kWidth);
        const auto above = strength > limit;
        x = select<kWidth>(above, x + broadcast<Floats>(lanes.colorX[i]) * strength, x);
        y = select<kWidth>(above, y + broadcast<Floats>(lanes.colorY[i]) * strength, y);
        z = select<kWidth>(above, z + broadcast<Floats>(lanes.colorZ[i]) * strength, z);
    }
    std::memcpy(red, &x, sizeof x);
    std::memcpy(green, &y, sizeof y);
    std::memcpy(blue, &z, sizeof z);
}

void strengthsOnFourLanes(const HaloLanes& lanes, const Vec3& rayDirUnit, bool hit,
                          float hitDistance, float* strengths) {
    strengthsOnLanes<4>(lanes, 0, lanes.count, rayDirUnit, hit, hitDistance, strengths);
}

[[gnu::target("avx2")]] void strengthsOnEightLanes(const HaloLanes& lanes, const Vec3& rayDirUnit,
                                                   bool hit, float hitDistance, float* strengths) {
    // A last four lights or fewer go on four lanes, which fetch half the seeds of eight.
    const int eights = (lanes.count + 3) / 8 * 8;
    // With 12 lights, eights is 8 and one block of four follows; with 13 it is 16 and the second
    // call does nothing.
    strengthsOnLanes<8>(lanes, 0, eights, rayDirUnit, hit, hitDistance, strengths);
    strengthsOnLanes<4>(lanes, eights, lanes.count, rayDirUnit, hit, hitDistance, strengths);
}

void strengthsOfFourPixels(const HaloLanes& lanes, const float* unitX, const float* unitY,
                           const float* unitZ, const std::int32_t* hits, const float* hitDistances,
                           float* strengths) {
    strengthsOfPixels<4>(lanes, unitX, unitY, unitZ, hits, hitDistances, strengths);
}

[[gnu::target("avx2")]] void strengthsOfEightPixels(const HaloLanes& lanes, const float* unitX,
                                                    const float* unitY, const float* unitZ,
                                                    const std::int32_t* hits,
                                                    const float* hitDistances, float* strengths) {
    strengthsOfPixels<8>(lanes, unitX, unitY, unitZ, hits, hitDistances, strengths);
}

void colorsOfFourPixels(const HaloLanes& lanes, const Vec3& background, float threshold,
                        const float* strengths, float* red, float* green, float* blue) {
    colorsOfPixels<4>(lanes, background, threshold, strengths, red, green, blue);
}

[[gnu::target("avx2")]] void colorsOfEightPixels(const HaloLanes& lanes, const Vec3& background,
                                                 float threshold, const float* strengths,
                                                 float* red, float* green, float* blue) {
    colorsOfPixels<8>(lanes, background, threshold, strengths, red, green, blue);
}

}  // namespace

void haloColorPixelLanes(int width, const HaloLanes& lanes, const Vec3& background, float threshold,
                         const float* strengths, float* red, float* green, float* blue) {
    if (width == 8) {
        colorsOfEightPixels(lanes, background, threshold, strengths, red, green, blue);
        return;
    }
    colorsOfFourPixels(lanes, background, threshold, strengths, red, green, blue);
}

void haloStrengthsPixelLanes(int width, const HaloLanes& lanes, const float* unitX,
                             const float* unitY, const float* unitZ, const std::int32_t* hits,
                             const float* hitDistances, float* strengths) {
    if (width == 8) {
        strengthsOfEightPixels(lanes, unitX, unitY, unitZ, hits, hitDistances, strengths);
        return;
    }
    strengthsOfFourPixels(lanes, unitX, unitY, unitZ, hits, hitDistances, strengths);
}

void haloStrengthsLanes(int width, const HaloLanes& lanes, const Vec3& rayDirUnit, bool hit,
                        float hitDistance, float* strengths) {
    if (width == 8) {
        strengthsOnEightLanes(lanes, rayDirUnit, hit, hitDistance, strengths);
        return;
    }
    strengthsOnFourLanes(lanes, rayDirUnit, hit, hitDistance, strengths);
}

#else

void haloStrengthsLanes(int, const HaloLanes&, const Vec3&, bool, float, float*) {}

void haloStrengthsPixelLanes(int, const HaloLanes&, const float*, const float*, const float*,
                             const std::int32_t*, const float*, float*) {}

void haloColorPixelLanes(int, const HaloLanes&, const Vec3&, float, const float*, float*, float*,
                         float*) {}

#endif

void haloStrengths(const World& world, bool hit, float hitDistance, float* strengths) {
    static const int width = lanes::widest();
    if (width == 0) {
        haloStrengthsPlain(world, hit, hitDistance, strengths);
    } else {
        haloStrengthsLanes(width, world.haloLanes, world.rayDirUnit, hit, hitDistance, strengths);
    }
}

}  // namespace raytracer
