// Fixed-seed randomness for the pictures: a hash of lattice points and smooth value noise built
// on it, so that every run draws the same stars, dunes and clouds.
#pragma once

#include <cstdint>

namespace assets {

// A well-mixed 32-bit value for the lattice point (x, y) of the stream `seed`.
std::uint32_t latticeHash(std::int32_t x, std::int32_t y, std::uint32_t seed);
// The same as a fraction in [0, 1).
double latticeUnit(std::int32_t x, std::int32_t y, std::uint32_t seed);

// Value noise in [0, 1): lattice values blended with a smooth cubic.
double valueNoise(double x, double y, std::uint32_t seed);
// Octaves of value noise, each twice the frequency and half the weight of the one before.
double fractalNoise(double x, double y, int octaves, std::uint32_t seed);

}  // namespace assets
