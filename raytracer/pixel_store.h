// A pixel's colour stored as blue, green and red bytes: each channel times 255 to the nearest
// integer (ties to even, nearestInt's rule), above 255 saturated to 255, its low 8 bits kept.
// The fourth byte is left as it was. Both take the colour by value and the processor's is inline,
// so that a renderer need not keep its colour in memory while it adds to it. Why the lanes give
// the plain rule's bytes is written above storePixelLanes.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdint>

#include "raytracer/vec3.h"

namespace raytracer {

// The rule written out, channel by channel.
void storePixelPlain(std::uint8_t* pixel, Vec3 color);

#if defined(__SSE2__)

// The processor's own conversion, which follows the same rule while the floating-point unit
// rounds to nearest (numeric::conversionRoundsToNearest): cvtps2dq rounds by MXCSR and gives
// 80000000h, the integer indefinite, for NaN and values out of range, as nearestInt does.
inline void storePixelLanes(std::uint8_t* pixel, Vec3 color) {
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

inline void storePixelLanes(std::uint8_t* pixel, Vec3 color) {
    storePixelPlain(pixel, color);
}

#endif

#if defined(__x86_64__)

// Eight pixels at once with AVX2, where numeric::hasAvx2() and the conversion follows the rule:
// pixel i's colour (red[i], green[i], blue[i]) stored at pixels + 4 i as storePixelLanes stores
// it, each channel scaled, converted and saturated the same way on a lane of its own.
void storeEightPixelsLanes(std::uint8_t* pixels, const float* red, const float* green,
                           const float* blue);

#endif

// The lanes while the conversion follows the rule, which the caller asks
// numeric::conversionRoundsToNearest once for a run of pixels; the plain rule otherwise.
inline void storePixel(std::uint8_t* pixel, Vec3 color, bool nearestConversion) {
    if (nearestConversion) {
        storePixelLanes(pixel, color);
    } else {
        storePixelPlain(pixel, color);
    }
}

}  // namespace raytracer
