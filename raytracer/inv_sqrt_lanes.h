// fastInvSqrt on every lane of the tracer's lanes, with its bits: the same seeds, then the same
// two Newton steps in the same order. Four lanes fetch their seeds from the table one by one;
// eight (AVX2) make them in registers wherever that gives the table's entry, which is wherever the
// argument's exponent field is neither 0 nor 255.
#pragma once

#include <array>
#include <cstdint>

#include "raytracer/fast_inv_sqrt.h"
#include "raytracer/float_lanes.h"

namespace raytracer::lanes {

template <int kWidth>
[[gnu::always_inline]] inline typename Lanes<kWidth>::Floats tableSeeds(
    typename Lanes<kWidth>::Bits bits) {
    const typename Lanes<kWidth>::Bits index = invSqrtSeedIndex(bits);
    typename Lanes<kWidth>::Floats seed;
    for (int i = 0; i < kWidth; ++i) {
        seed[i] = invSqrtTable[index[i]];
    }
    return seed;
}

// The seed's entry for an argument of exponent field e from 1 to 254 is 1 / sqrt(2^(e-127) s),
// s the middle of its quarter octave, rounded once: 2^-k / sqrt(2^p s) for e - 127 = 2k + p, p 0
// or 1. Its result is normal for every such e, so the scaling by 2^-k keeps the rounding and
// the entry is that of e = 127 + p (entries 508 to 515) less k in its exponent field. These are
// entries 512 to 515 (p = 1, e even) then 508 to 511 (p = 0, e odd), so that the pattern's bits
// 21 to 23 (the quarter and e's lowest bit) pick one.
inline constexpr std::array<std::uint32_t, 8> kInvSqrtOctave{0x3F2AAAABu, 0x3F1A5FB2u, 0x3F0E00D5u,
                                                             0x3F0432A5u, 0x3F715BEFu, 0x3F5A514Au,
                                                             0x3F48D2ABu, 0x3F3AF4BAu};

// (k + 64) << 23, that is floor((e + 1) / 2) << 23, for a pattern of exponent field e: what the
// entry of kInvSqrtOctave loses, 64 << 23 added to it beforehand. Zero for e = 0 and e = 255
// alone, whose entries kInvSqrtOctave does not give (e = 255's 128 and the sign bit fall outside
// the mask). `Bits` is std::uint32_t, or lanes of them.
template <typename Bits>
[[gnu::always_inline]] inline Bits invSqrtSeedScale(Bits bits) {
    return ((bits >> 1) + std::uint32_t{0x00400000}) & std::uint32_t{0x3F800000};
}

// invSqrtTable[invSqrtSeedIndex(bits)] on every lane. Eight lanes (all of them within AVX2
// code) pick their seeds from kInvSqrtOctave with one permutation (vpermps) and read the table
// only where an exponent field is 0 or 255; g++ alone has the permutation on the compiler's
// vector types (any other compiler reads the table).
template <int kWidth>
[[gnu::always_inline]] inline typename Lanes<kWidth>::Floats invSqrtSeeds(
    typename Lanes<kWidth>::Bits bits) {
#if defined(__x86_64__) && !defined(__clang__)
    if constexpr (kWidth == 8) {
        using Bits = typename Lanes<kWidth>::Bits;
        Bits octave;
        for (int i = 0; i < kWidth; ++i) {
            octave[i] = kInvSqrtOctave[i] + (std::uint32_t{64} << 23);
        }
        const Bits scale = invSqrtSeedScale(bits);
        // The permutation reads bits 0 to 2 of each index alone.
        const auto seed = reinterpret_cast<typename Lanes<kWidth>::Floats>(
            __builtin_shuffle(octave, bits >> 21) - scale);
        const auto outside = scale == std::uint32_t{0};
        return noneSet<kWidth>(outside) ? seed
                                        : select<kWidth>(outside, tableSeeds<kWidth>(bits), seed);
    }
#endif
    return tableSeeds<kWidth>(bits);
}

template <int kWidth>
[[gnu::always_inline]] inline typename Lanes<kWidth>::Floats invSqrt(
    typename Lanes<kWidth>::Floats q) {
    using Floats = typename Lanes<kWidth>::Floats;
    using Bits = typename Lanes<kWidth>::Bits;
    const Bits bits = reinterpret_cast<Bits>(q);
    const Floats seed = invSqrtSeeds<kWidth>(bits);
    // One off the exponent field halves every normal argument.
    const Floats half = reinterpret_cast<Floats>(bits - broadcast<Bits>(std::uint32_t{1} << 23));
    const Floats threeHalves = broadcast<Floats>(1.5f);
    const Floats first = (threeHalves - half * seed * seed) * seed;
    return (threeHalves - half * first * first) * first;
}

}  // namespace raytracer::lanes
