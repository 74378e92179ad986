// fastInvSqrt on every lane of the tracer's lanes, with its bits: the seeds from the same table,
// then the same two Newton steps in the same order.
#pragma once

#include <cstdint>

#include "raytracer/fast_inv_sqrt.h"
#include "raytracer/float_lanes.h"

namespace raytracer::lanes {

template <int kWidth>
[[gnu::always_inline]] inline typename Lanes<kWidth>::Floats invSqrt(
    typename Lanes<kWidth>::Floats q) {
    using Floats = typename Lanes<kWidth>::Floats;
    using Bits = typename Lanes<kWidth>::Bits;
    const Bits bits = reinterpret_cast<Bits>(q);
    const Bits index = invSqrtSeedIndex(bits);
    Floats seed;
    for (int i = 0; i < kWidth; ++i) {
        seed[i] = invSqrtTable[index[i]];
    }
    // One off the exponent field halves every normal argument.
    const Floats half = reinterpret_cast<Floats>(bits - broadcast<Bits>(std::uint32_t{1} << 23));
    const Floats threeHalves = broadcast<Floats>(1.5f);
    const Floats first = (threeHalves - half * seed * seed) * seed;
    return (threeHalves - half * first * first) * first;
}

}  // namespace raytracer::lanes
