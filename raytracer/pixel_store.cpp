#include "raytracer/pixel_store.h"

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

}  // namespace

void storePixelPlain(std::uint8_t* pixel, Vec3 color) {
    pixel[0] = channelByte(color.z);
    pixel[1] = channelByte(color.y);
    pixel[2] = channelByte(color.x);
}

}  // namespace raytracer
