#include "raytracer/pixel_store.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "raytracer/nearest_int.h"

namespace raytracer {

namespace {

std::uint8_t channelByte(float channel) {
    std::int32_t value = nearestInt(channel * 255.0f);
    if (value > 255) {
        value = 255;
    }
    return static_cast<std::uint8_t>(value & 0xFF);
}

}  // namespace

void storePixelScalar(std::uint8_t* pixel, const Vec3& color) {
    pixel[0] = channelByte(color.z);
    pixel[1] = channelByte(color.y);
    pixel[2] = channelByte(color.x);
}

#if defined(__SSE2__)

bool conversionRoundsToNearest() {
    // MXCSR's rounding control, bits 13 and 14: 00 is to nearest, ties to even.
    return (_mm_getcsr() & 0x6000u) == 0;
}

// cvtps2dq rounds by MXCSR and gives 80000000h, the integer indefinite, for NaN and values out
// of range, as nearestInt does.
void storePixelVector(std::uint8_t* pixel, const Vec3& color) {
    const __m128 scaled =
        _mm_mul_ps(_mm_setr_ps(color.z, color.y, color.x, 0.0f), _mm_set1_ps(255.0f));
    const __m128i value = _mm_cvtps_epi32(scaled);
    const __m128i top = _mm_set1_epi32(255);
    const __m128i above = _mm_cmpgt_epi32(value, top);
    const __m128i clamped = _mm_or_si128(_mm_and_si128(above, top), _mm_andnot_si128(above, value));
    // The low bytes, packed without saturating: every lane is within 0 to 255 by now.
    const __m128i words = _mm_packs_epi32(_mm_and_si128(clamped, top), _mm_setzero_si128());
    const auto bytes =
        static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    pixel[0] = static_cast<std::uint8_t>(bytes);
    pixel[1] = static_cast<std::uint8_t>(bytes >> 8);
    pixel[2] = static_cast<std::uint8_t>(bytes >> 16);
}

#else

bool conversionRoundsToNearest() {
    return false;
}

void storePixelVector(std::uint8_t* pixel, const Vec3& color) {
    storePixelScalar(pixel, color);
}

#endif

}  // namespace raytracer
