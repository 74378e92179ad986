// The reciprocal square root the whole tracer uses instead of a square root and a division: a
// seed from a 1024-entry table indexed by the top 11 bits of the argument's pattern (a quarter
// octave each), then two Newton steps. Relative error below 4e-5 for normal positive arguments.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "raytracer/vec3.h"

namespace raytracer {

inline constexpr int kInvSqrtTableSize = 1024;

// Entry i holds 1 / sqrt(v), v being the float with the pattern i * 2^21 + 2^20: the middle of
// the quarter octave that the index covers. Built as the program loads, before main; no
// initializer of another file reads it.
extern const std::array<float, kInvSqrtTableSize> invSqrtTable;

// The seed's entry for an argument's pattern. The sign bit is no part of it: a negative argument
// (a NaN with its sign set, as 0 x infinity gives, or -0) takes its magnitude's seed and gets
// whatever the steps make of that, never a read past the table. `Bits` is std::uint32_t, or
// lanes of them.
template <typename Bits>
inline Bits invSqrtSeedIndex(Bits bits) {
    return (bits >> 21) & std::uint32_t{kInvSqrtTableSize - 1};
}

// q >= 0; zero has no meaningful result.
inline float fastInvSqrt(float q) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(q);
    const float seed = invSqrtTable[invSqrtSeedIndex(bits)];
    // One off the exponent field halves every normal argument.
    const float half = std::bit_cast<float>(bits - (std::uint32_t{1} << 23));
    const float first = (1.5f - half * seed * seed) * seed;
    return (1.5f - half * first * first) * first;
}

inline Vec3 normalized(const Vec3& v) {
    return v * fastInvSqrt(dot(v, v));
}

}  // namespace raytracer
