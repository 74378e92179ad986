// Arithmetic for the pictures that gives the same bits on every machine: only the IEEE basic
// operations and the square root, which are exactly rounded, never the library's sine.
#pragma once

#include <cstdint>

namespace assets {

// Sine and cosine of an angle measured in turns (1.0 = a full circle).
double sinTurns(double turns);
double cosTurns(double turns);

double clampUnit(double value);
double mix(double from, double to, double amount);
// 0 below edge0, 1 above edge1, a smooth cubic between.
double smoothStep(double edge0, double edge1, double value);
// Nearest byte, 0 to 255.
std::uint8_t toByte(double value);

}  // namespace assets
