#include "raytracer/halo_lanes.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "numeric/cpu_features.h"
#include "raytracer/fast_inv_sqrt.h"
#include "raytracer/float_lanes.h"
#include "raytracer/light.h"
#include "raytracer/shading.h"
#include "raytracer/world.h"

namespace raytracer {

void fillHaloLanes(World& world) {
    HaloLanes& lanes = world.haloLanes;
    lanes.count = world.haloLightCount;
    lanes.sizesAtEyeHold = true;
    for (int i = 0; i < lanes.count; ++i) {
        const Light& light = *world.haloLights[i];
        lanes.toLightX[i] = light.toLight.x;
        lanes.toLightY[i] = light.toLight.y;
        lanes.toLightZ[i] = light.toLight.z;
        lanes.eyeDistanceSquared[i] = light.eyeDistanceSquared;
        lanes.haloRadius[i] = light.haloRadius;
        const float distanceSquared = light.eyeDistanceSquared;
        const bool holds = distanceSquared >= 0.0f && !std::signbit(distanceSquared);
        lanes.sizeAtEye[i] = holds ? light.haloRadius * fastInvSqrt(distanceSquared) : 0.0f;
        lanes.sizesAtEyeHold = lanes.sizesAtEyeHold && holds;
    }
}

void haloStrengthsPlain(const World& world, bool hit, float hitDistance, float* strengths) {
    for (int i = 0; i < world.haloLightCount; ++i) {
        Light& light = *world.haloLights[i];
        light.updateHaloInterval();
        strengths[i] = haloStrength(light, hit, hitDistance);
    }
}

#if defined(__x86_64__)

namespace {

using lanes::broadcast;
using lanes::Lanes;
using lanes::load;
using lanes::select;

// Whether no lane is infinite or NaN.
template <int kWidth>
[[gnu::always_inline]] inline bool allFinite(typename Lanes<kWidth>::Floats value) {
    const auto finite = value - value == broadcast<typename Lanes<kWidth>::Floats>(0.0f);
    for (int i = 0; i < kWidth; ++i) {
        if (finite[i] == 0) {
            return false;
        }
    }
    return true;
}

// fastInvSqrt lane by lane: the table's seeds fetched one by one, then the two Newton steps.
template <int kWidth>
[[gnu::always_inline]] inline typename Lanes<kWidth>::Floats invSqrt(
    typename Lanes<kWidth>::Floats q) {
    using Floats = typename Lanes<kWidth>::Floats;
    using Bits = typename Lanes<kWidth>::Bits;
    const Bits bits = reinterpret_cast<Bits>(q);
    Floats seed;
    for (int i = 0; i < kWidth; ++i) {
        seed[i] = invSqrtTable[invSqrtSeedIndex(bits[i])];
    }
    // One off the exponent field halves every normal argument.
    const Floats half = reinterpret_cast<Floats>(bits - broadcast<Bits>(std::uint32_t{1} << 23));
    const Floats threeHalves = broadcast<Floats>(1.5f);
    const Floats first = (threeHalves - half * seed * seed) * seed;
    return (threeHalves - half * first * first) * first;
}

// haloRadius over the distance from the light of the ray point at distance x from the eye.
template <int kWidth>
[[gnu::always_inline]] inline typename Lanes<kWidth>::Floats apparentSize(
    typename Lanes<kWidth>::Floats x, typename Lanes<kWidth>::Floats twiceApproach,
    typename Lanes<kWidth>::Floats eyeDistanceSquared, typename Lanes<kWidth>::Floats radius) {
    using Floats = typename Lanes<kWidth>::Floats;
    const Floats zero = broadcast<Floats>(0.0f);
    const Floats distanceSquared = (x - twiceApproach) * x + eyeDistanceSquared;
    // Below zero reads as zero, as std::max(d, 0) has it (NaN stays).
    return radius * invSqrt<kWidth>(select<kWidth>(zero > distanceSquared, zero, distanceSquared));
}

// The lights from `first` up to `end`, kWidth at a time.
template <int kWidth>
[[gnu::always_inline]] inline void strengthsOnLanes(const HaloLanes& lanes, int first, int end,
                                                    const Vec3& rayDirUnit, bool hit,
                                                    float hitDistance, float* strengths) {
    using Floats = typename Lanes<kWidth>::Floats;
    const Floats zero = broadcast<Floats>(0.0f);
    const Floats two = broadcast<Floats>(2.0f);
    const Floats cap = broadcast<Floats>(kHaloCap);
    const Floats dirX = broadcast<Floats>(rayDirUnit.x);
    const Floats dirY = broadcast<Floats>(rayDirUnit.y);
    const Floats dirZ = broadcast<Floats>(rayDirUnit.z);
    const Floats distance = broadcast<Floats>(hitDistance);
    // A hit at or before the interval's start, the eye, hides every halo.
    const bool hitAtStart = hit && hitDistance <= 0.0f;
    for (int i = first; i < end; i += kWidth) {
        const Floats radius = load<Floats>(&lanes.haloRadius[i]);
        const Floats eyeDistanceSquared = load<Floats>(&lanes.eyeDistanceSquared[i]);
        // updateHaloInterval: the interval runs from 0 to the closest approach.
        const Floats approach = dirX * load<Floats>(&lanes.toLightX[i]) +
                                dirY * load<Floats>(&lanes.toLightY[i]) +
                                dirZ * load<Floats>(&lanes.toLightZ[i]);
        const Floats twiceApproach = two * approach;
        Floats x = approach;
        if (hit) {
            x = hitDistance < 0.0f ? zero : select<kWidth>(distance > approach, approach, distance);
        }
        const Floats end = apparentSize<kWidth>(x, twiceApproach, eyeDistanceSquared, radius);
        const Floats start =
            lanes.sizesAtEyeHold && allFinite<kWidth>(twiceApproach)
                ? load<Floats>(&lanes.sizeAtEye[i])
                : apparentSize<kWidth>(zero, twiceApproach, eyeDistanceSquared, radius);
        Floats strength = hitAtStart ? zero : end - start;
        strength = select<kWidth>(start > end, zero, strength);
        strength = select<kWidth>(end > cap, cap, strength);
        strength = select<kWidth>(approach <= zero, zero, strength);
        std::memcpy(strengths + i, &strength, sizeof strength);
    }
}

// Every light for kWidth neighbouring pixels, a lane each: per pixel the steps of
// strengthsOnLanes, so that each (pixel, light) gets the same bits. Where every lane's closest
// approach is finite the start is the light's sizeAtEye, as strengthsOnLanes has it for every
// lane it holds on.
template <int kWidth>
[[gnu::always_inline]] inline void strengthsOfPixels(const HaloLanes& lanes, const float* unitX,
                                                     const float* unitY, const float* unitZ,
                                                     const std::int32_t* hits,
                                                     const float* hitDistances, float* strengths) {
    using Floats = typename Lanes<kWidth>::Floats;
    using Mask = typename Lanes<kWidth>::Mask;
    const Floats zero = broadcast<Floats>(0.0f);
    const Floats two = broadcast<Floats>(2.0f);
    const Floats cap = broadcast<Floats>(kHaloCap);
    const Floats dirX = load<Floats>(unitX);
    const Floats dirY = load<Floats>(unitY);
    const Floats dirZ = load<Floats>(unitZ);
    const Floats distance = load<Floats>(hitDistances);
    Mask hit;
    std::memcpy(&hit, hits, sizeof hit);
    // A hit at or before the interval's start, the eye, hides every halo.
    const Mask hitAtStart = hit & (distance <= zero);
    const Mask beforeEye = distance < zero;
    for (int i = 0; i < lanes.count; ++i) {
        const Floats radius = broadcast<Floats>(lanes.haloRadius[i]);
        const Floats eyeDistanceSquared = broadcast<Floats>(lanes.eyeDistanceSquared[i]);
        // updateHaloInterval: the interval runs from 0 to the closest approach.
        const Floats approach = dirX * broadcast<Floats>(lanes.toLightX[i]) +
                                dirY * broadcast<Floats>(lanes.toLightY[i]) +
                                dirZ * broadcast<Floats>(lanes.toLightZ[i]);
        const Floats twiceApproach = two * approach;
        const Floats onHit = select<kWidth>(
            beforeEye, zero, select<kWidth>(distance > approach, approach, distance));
        const Floats x = select<kWidth>(hit, onHit, approach);
        const Floats end = apparentSize<kWidth>(x, twiceApproach, eyeDistanceSquared, radius);
        const Floats start =
            lanes.sizesAtEyeHold && allFinite<kWidth>(twiceApproach)
                ? broadcast<Floats>(lanes.sizeAtEye[i])
                : apparentSize<kWidth>(zero, twiceApproach, eyeDistanceSquared, radius);
        Floats strength = select<kWidth>(hitAtStart, zero, end - start);
        strength = select<kWidth>(start > end, zero, strength);
        strength = select<kWidth>(end > cap, cap, strength);
        strength = select<kWidth>(approach <= zero, zero, strength);
        std::memcpy(strengths + i * kWidth, &strength, sizeof strength);
    }
}

void strengthsOnFourLanes(const HaloLanes& lanes, const Vec3& rayDirUnit, bool hit,
                          float hitDistance, float* strengths) {
    strengthsOnLanes<4>(lanes, 0, lanes.count, rayDirUnit, hit, hitDistance, strengths);
}

[[gnu::target("avx2")]] void strengthsOnEightLanes(const HaloLanes& lanes, const Vec3& rayDirUnit,
                                                   bool hit, float hitDistance, float* strengths) {
    // A last four lights or fewer go on four lanes, which fetch half the seeds of eight.
    const int eights = (lanes.count + 3) / 8 * 8;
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

}  // namespace

void haloStrengthsPixelLanes(int width, const HaloLanes& lanes, const float* unitX,
                             const float* unitY, const float* unitZ, const std::int32_t* hits,
                             const float* hitDistances, float* strengths) {
    if (width == 8) {
        strengthsOfEightPixels(lanes, unitX, unitY, unitZ, hits, hitDistances, strengths);
        return;
    }
    strengthsOfFourPixels(lanes, unitX, unitY, unitZ, hits, hitDistances, strengths);
}

bool haloLanesAvailable(int width) {
    return width == 4 || (width == 8 && numeric::hasAvx2());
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

// Elsewhere the plain kernel alone: the lanes' bits are shown equal on x86-64 only.
bool haloLanesAvailable(int) {
    return false;
}

void haloStrengthsLanes(int, const HaloLanes&, const Vec3&, bool, float, float*) {}

void haloStrengthsPixelLanes(int, const HaloLanes&, const float*, const float*, const float*,
                             const std::int32_t*, const float*, float*) {}

#endif

void haloStrengths(const World& world, bool hit, float hitDistance, float* strengths) {
    static const int width = haloLanesAvailable(8) ? 8 : haloLanesAvailable(4) ? 4 : 0;
    if (width == 0) {
        haloStrengthsPlain(world, hit, hitDistance, strengths);
    } else {
        haloStrengthsLanes(width, world.haloLanes, world.rayDirUnit, hit, hitDistance, strengths);
    }
}

}  // namespace raytracer
