/*
 * Repeatable noise from a hash of whole-number grid points and a seed, with no stored state: equal
 * arguments give equal values. Smooth noise blends the four grid points around a position, and the
 * fractal sum stacks ever finer layers of it.
 */
#include "tools/assets/noise.h"

#include <cmath>

#include "tools/assets/stable_math.h"

namespace assets {

namespace {

std::uint32_t latticeHash(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    std::uint32_t h = seed * 0x9E3779B9u;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

double hashUnit(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    // The top 24 bits over 2^24 give a value from 0 up to, but never reaching, 1.
    return static_cast<double>(latticeHash(x, y, seed) >> 8) / 16777216.0;
}

double valueNoise(double x, double y, std::uint32_t seed) {
    // Floor, not truncation, keeps cells even across zero: -0.25 lies in cell -1 at 0.75.
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const auto ix = static_cast<std::int32_t>(fx);
    const auto iy = static_cast<std::int32_t>(fy);
    const double tx = smoothStep(0.0, 1.0, x - fx);
    const double ty = smoothStep(0.0, 1.0, y - fy);
    const double top = mix(hashUnit(ix, iy, seed), hashUnit(ix + 1, iy, seed), tx);
    const double bottom = mix(hashUnit(ix, iy + 1, seed), hashUnit(ix + 1, iy + 1, seed), tx);
    return mix(top, bottom, ty);
}

}  // namespace

double latticeUnit(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    return hashUnit(x, y, seed);
}

double fractalNoise(double x, double y, int octaves, std::uint32_t seed) {
    double sum = 0.0;
    double weight = 0.5;
    double total = 0.0;
    for (int octave = 0; octave < octaves; ++octave) {
        sum += weight * valueNoise(x, y, seed + static_cast<std::uint32_t>(octave));
        total += weight;
        x *= 2.0;
        y *= 2.0;
        weight *= 0.5;
    }
    // Dividing by the weights used, 0.875 for three octaves, keeps the range independent of the
    // octave count, which must be at least 1.
    return sum / total;
}

}  // namespace assets
