#include "raytracer/pixel_store.h"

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

void storePixelScalar(std::uint8_t* pixel, Vec3 color) {
    pixel[0] = channelByte(color.z);
    pixel[1] = channelByte(color.y);
    pixel[2] = channelByte(color.x);
}

#if defined(__SSE2__)

bool conversionRoundsToNearest() {
    // MXCSR's rounding control, bits 13 and 14: 00 is to nearest, ties to even.
    return (_mm_getcsr() & 0x6000u) == 0;
}

#else

bool conversionRoundsToNearest() {
    return false;
}

#endif

}  // namespace raytracer
