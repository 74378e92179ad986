// Four doubles on lanes (AVX2) and the bit-level steps that the numeric functions' lane versions
// share: each lane is what the scalar step gives its double.
#pragma once

#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>

namespace numeric::double_lanes {

using Doubles [[gnu::vector_size(32)]] = double;
using Words [[gnu::vector_size(32)]] = std::int64_t;  // also what comparisons of Doubles give

inline constexpr std::int64_t kSignBit = std::int64_t{1} << 63;

[[gnu::target("avx2"), gnu::always_inline]] inline Words bitsOf(Doubles value) {
    return reinterpret_cast<Words>(value);
}

[[gnu::target("avx2"), gnu::always_inline]] inline Doubles fromBits(Words bits) {
    return reinterpret_cast<Doubles>(bits);
}

[[gnu::target("avx2"), gnu::always_inline]] inline Doubles magnitude(Doubles value) {
    return fromBits(bitsOf(value) & ~kSignBit);
}

// withoutLowBits of numeric/double_double.h lane by lane.
[[gnu::target("avx2"), gnu::always_inline]] inline Doubles withoutLowBits(Doubles x, int count) {
    return fromBits(bitsOf(x) & ~((std::int64_t{1} << count) - 1));
}

// The lanes of a mask as bits, lane i as bit i.
[[gnu::target("avx2"), gnu::always_inline]] inline unsigned maskBits(Words mask) {
    return static_cast<unsigned>(_mm256_movemask_pd(reinterpret_cast<__m256d>(mask)));
}

// roundedIfWithin of numeric/double_double.h lane by lane: set on the lanes that round with
// certainty, whose rounding is then `rounded`.
[[gnu::target("avx2"), gnu::always_inline]] inline Words roundedIfWithin(Doubles hi, Doubles lo,
                                                                         Doubles margin,
                                                                         Doubles& rounded) {
    const Doubles up = hi + (lo + margin);
    const Doubles down = hi + (lo - margin);
    rounded = up;
    return up == down;
}

}  // namespace numeric::double_lanes

#endif
