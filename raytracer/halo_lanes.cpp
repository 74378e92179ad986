#include "halo_lanes.h"

#include "light.h"
#include "shading.h"
#include "world.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdint>

#include "fast_inv_sqrt.h"

namespace raytracer {

void fillHaloLanes(World& world) {
    HaloLanes& lanes = world.haloLanes;
    lanes.count = world.haloLightCount;
    for (int i = 0; i < lanes.count; ++i) {
        const Light& light = *world.haloLights[i];
        lanes.toLightX[i] = light.toLight.x;
        lanes.toLightY[i] = light.toLight.y;
        lanes.toLightZ[i] = light.toLight.z;
        lanes.eyeDistanceSquared[i] = light.eyeDistanceSquared;
        lanes.haloRadius[i] = light.haloRadius;
    }
}

void haloStrengthsScalar(const World& world, bool hit, float hitDistance, float* strengths) {
    for (int i = 0; i < world.haloLightCount; ++i) {
        Light& light = *world.haloLights[i];
        light.updateHaloInterval();
        strengths[i] = haloStrength(light, hit, hitDistance);
    }
}

#if defined(__SSE2__)

namespace {

// fastInvSqrt on four lanes: the table's seeds fetched one by one, then the two Newton steps.
[[gnu::always_inline]] inline __m128 invSqrt4(__m128 q) {
    const __m128i bits = _mm_castps_si128(q);
    alignas(16) std::uint32_t index[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(index), _mm_srli_epi32(bits, 21));
    const __m128 seed = _mm_setr_ps(invSqrtTable[index[0]], invSqrtTable[index[1]],
                                    invSqrtTable[index[2]], invSqrtTable[index[3]]);
    const __m128 half = _mm_castsi128_ps(_mm_sub_epi32(bits, _mm_set1_epi32(1 << 23)));
    const __m128 threeHalves = _mm_set1_ps(1.5f);
    const __m128 first =
        _mm_mul_ps(_mm_sub_ps(threeHalves, _mm_mul_ps(_mm_mul_ps(half, seed), seed)), seed);
    return _mm_mul_ps(_mm_sub_ps(threeHalves, _mm_mul_ps(_mm_mul_ps(half, first), first)), first);
}

// `value` where `mask` is set, `other` elsewhere.
[[gnu::always_inline]] inline __m128 select(__m128 mask, __m128 value, __m128 other) {
    return _mm_or_ps(_mm_and_ps(mask, value), _mm_andnot_ps(mask, other));
}

}  // namespace

bool haloVectorsAvailable() {
    return true;
}

void haloStrengthsVector(const HaloLanes& lanes, const Vec3& rayDirUnit, bool hit,
                         float hitDistance, float* strengths) {
    const __m128 zero = _mm_setzero_ps();
    const __m128 two = _mm_set1_ps(2.0f);
    const __m128 cap = _mm_set1_ps(kHaloCap);
    const __m128 dirX = _mm_set1_ps(rayDirUnit.x);
    const __m128 dirY = _mm_set1_ps(rayDirUnit.y);
    const __m128 dirZ = _mm_set1_ps(rayDirUnit.z);
    const __m128 distance = _mm_set1_ps(hitDistance);
    // A hit at or before the interval's start (the eye) hides the halo; one before it also
    // moves the end point there.
    const __m128 hitAtStart =
        hit && hitDistance <= 0.0f ? _mm_castsi128_ps(_mm_set1_epi32(-1)) : zero;
    for (int i = 0; i < lanes.count; i += 4) {
        const __m128 radius = _mm_load_ps(&lanes.haloRadius[i]);
        const __m128 eyeDistanceSquared = _mm_load_ps(&lanes.eyeDistanceSquared[i]);
        // updateHaloInterval: the interval runs from 0 to the closest approach.
        const __m128 approach =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(dirX, _mm_load_ps(&lanes.toLightX[i])),
                                  _mm_mul_ps(dirY, _mm_load_ps(&lanes.toLightY[i]))),
                       _mm_mul_ps(dirZ, _mm_load_ps(&lanes.toLightZ[i])));
        const __m128 twiceApproach = _mm_mul_ps(two, approach);
        const auto apparentSize = [&](__m128 x) {
            const __m128 distanceSquared =
                _mm_add_ps(_mm_mul_ps(_mm_sub_ps(x, twiceApproach), x), eyeDistanceSquared);
            // Below zero reads as zero, as std::max(d, 0) has it (NaN stays).
            return _mm_mul_ps(radius, invSqrt4(_mm_max_ps(zero, distanceSquared)));
        };
        __m128 x = approach;
        if (hit) {
            x = hitDistance < 0.0f ? zero
                                   : select(_mm_cmpgt_ps(distance, approach), approach, distance);
        }
        const __m128 end = apparentSize(x);
        const __m128 start = apparentSize(zero);
        __m128 strength = _mm_sub_ps(end, start);
        strength = _mm_andnot_ps(hitAtStart, strength);
        strength = _mm_andnot_ps(_mm_cmpgt_ps(start, end), strength);
        strength = select(_mm_cmpgt_ps(end, cap), cap, strength);
        strength = _mm_andnot_ps(_mm_cmple_ps(approach, zero), strength);
        _mm_storeu_ps(strengths + i, strength);
    }
}

#else

bool haloVectorsAvailable() {
    return false;
}

void haloStrengthsVector(const HaloLanes&, const Vec3&, bool, float, float*) {}

#endif

void haloStrengths(const World& world, bool hit, float hitDistance, float* strengths) {
    if (haloVectorsAvailable()) {
        haloStrengthsVector(world.haloLanes, world.rayDirUnit, hit, hitDistance, strengths);
    } else {
        haloStrengthsScalar(world, hit, hitDistance, strengths);
    }
}

}  // namespace raytracer
