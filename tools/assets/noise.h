// Fixed-seed randomness for the pictures: a hash of lattice points and smooth value noise built
// on it, so that every run draws the same stars, dunes and clouds.
#pragma once

#include <cstdint>

namespace assets {

// A well-mixed fraction in [0, 1) for the lattice point (x, y) of the stream `seed`.
double latticeUnit(std::int32_t x, std::int32_t y, std::uint32_t seed);

// Value noise in [0, 1): lattice values blended with a smooth cubic, in octaves, each twice the
// frequency and half the weight of the one before.
double fractalNoise(double x, double y, int octaves, std::uint32_t seed);

}  // namespace assets
