#include "raytracer/pixel_store.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "numeric/nearest_int.h"

namespace raytracer {

namespace {

std::uint8_t channelByte(float channel) {
    std::int32_t value = numeric::nearestInt(channel * 255.0f);
    if (value > 255) {
        value = 255;
    }
    return static_cast<std::uint8_t>(value & 0xFF);
}

#if defined(__x86_64__)

// A channel of eight pixels as storePixelLanes converts it: times 255, to the nearest integer by
// the processor, above 255 saturated, the low 8 bits.
[[gnu::target("avx2")]] __m256i channelBytes(const float* channel) {
    const __m256i value =
        _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_loadu_ps(channel), _mm256_set1_ps(255.0f)));
    const __m256i top = _mm256_set1_epi32(255);
    return _mm256_and_si256(_mm256_min_epi32(value, top), top);
}

#endif

}  // namespace

#if defined(__x86_64__)

[[gnu::target("avx2")]] void storeEightPixelsLanes(std::uint8_t* pixels, const float* red,
                                                   const float* green, const float* blue) {
    // Each pixel's fourth byte kept as it was.
    const __m256i kept = _mm256_and_si256(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels)), _mm256_set1_epi32(-16777216));
    const __m256i words =
        _mm256_or_si256(_mm256_or_si256(kept, channelBytes(blue)),
                        _mm256_or_si256(_mm256_slli_epi32(channelBytes(green), 8),
                                        _mm256_slli_epi32(channelBytes(red), 16)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels), words);
}

#endif

void storePixelPlain(std::uint8_t* pixel, Vec3 color) {
    pixel[0] = channelByte(color.z);
    pixel[1] = channelByte(color.y);
    pixel[2] = channelByte(color.x);
}

}  // namespace raytracer
