// A pixel's colour stored as blue, green and red bytes: each channel times 255 to the nearest
// integer (ties to even, nearestInt's rule), above 255 saturated to 255, its low 8 bits kept.
// The fourth byte is left as it was.
#pragma once

#include <cstdint>

#include "raytracer/vec3.h"

namespace raytracer {

// The rule written out, channel by channel.
void storePixelScalar(std::uint8_t* pixel, const Vec3& color);

// The processor's own conversion, which follows the same rule while the floating-point unit
// rounds to nearest: only then does conversionRoundsToNearest answer true.
bool conversionRoundsToNearest();
void storePixelVector(std::uint8_t* pixel, const Vec3& color);

}  // namespace raytracer
