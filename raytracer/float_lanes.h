// The compiler's vector types as the tracer's lanes use them: four floats (SSE2, on every x86-64
// processor) or eight (AVX2, inside functions built for it), and the few operations the kernels
// need beyond the element-wise arithmetic, which rounds each lane as its scalar twin does.
#pragma once

#include <cstdint>
#include <cstring>

#include "numeric/cpu_features.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace raytracer::lanes {

// Whether kernels `width` (4 or 8) lanes wide run on this processor. Elsewhere than on x86-64
// the plain kernels alone: the lanes' bits are shown equal there only.
inline bool available(int width) {
#if defined(__x86_64__)
    return width == 4 || (width == 8 && numeric::hasAvx2());
#else
    static_cast<void>(width);
    return false;
#endif
}

// The widest available lanes, 0 for none.
inline int widest() {
    return available(8) ? 8 : available(4) ? 4 : 0;
}

template <int kWidth>
struct Lanes {
    using Floats [[gnu::vector_size(kWidth * 4)]] = float;
    using Bits [[gnu::vector_size(kWidth * 4)]] = std::uint32_t;
    // What comparisons of Floats give: all ones where true.
    using Mask [[gnu::vector_size(kWidth * 4)]] = std::int32_t;
};

template <typename Vector, typename Scalar>
[[gnu::always_inline]] inline Vector broadcast(Scalar value) {
    Vector vector;
    for (int i = 0; i < static_cast<int>(sizeof vector / sizeof value); ++i) {
        vector[i] = value;
    }
    return vector;
}

template <typename Vector>
[[gnu::always_inline]] inline Vector load(const float* from) {
    Vector vector;
    std::memcpy(&vector, from, sizeof vector);
    return vector;
}

// `value` where `mask` is set, `other` elsewhere; the masks are those of the comparisons, all
// ones or zero on each lane. The vector conditional, which AVX2 code makes one blend, where the
// bitwise and, and-not and or took three instructions.
template <int kWidth, typename Mask>
[[gnu::always_inline]] inline typename Lanes<kWidth>::Floats select(
    Mask mask, typename Lanes<kWidth>::Floats value, typename Lanes<kWidth>::Floats other) {
    return reinterpret_cast<typename Lanes<kWidth>::Mask>(mask) != 0 ? value : other;
}

// The correctly rounded square root on every lane: the compiler makes one instruction of it in
// a file built without errno (-fno-math-errno).
template <int kWidth>
[[gnu::always_inline]] inline typename Lanes<kWidth>::Floats squareRoot(
    typename Lanes<kWidth>::Floats value) {
    typename Lanes<kWidth>::Floats root;
    for (int i = 0; i < kWidth; ++i) {
        root[i] = __builtin_sqrtf(value[i]);
    }
    return root;
}

#if defined(__x86_64__)

// The sign bits of a comparison's mask, lane i's in bit i. Eight lanes in one instruction with
// g++, which expands the AVX builtin where it is inlined, into the AVX2 code of every eight-lane
// kernel; elsewhere as two halves of four, whose sign bits SSE2 reads at once.
template <int kWidth, typename Mask>
[[gnu::always_inline]] inline int maskBits(Mask mask) {
    if constexpr (kWidth == 8) {
#if defined(__clang__)
        return maskBits<4>(__builtin_shufflevector(mask, mask, 0, 1, 2, 3)) |
               maskBits<4>(__builtin_shufflevector(mask, mask, 4, 5, 6, 7)) << 4;
#else
        return __builtin_ia32_movmskps256(reinterpret_cast<__m256>(mask));
#endif
    } else {
        return _mm_movemask_ps(reinterpret_cast<__m128>(mask));
    }
}

template <int kWidth, typename Mask>
[[gnu::always_inline]] inline bool allSet(Mask mask) {
    return maskBits<kWidth>(mask) == (1 << kWidth) - 1;
}

template <int kWidth, typename Mask>
[[gnu::always_inline]] inline bool noneSet(Mask mask) {
    return maskBits<kWidth>(mask) == 0;
}

#endif

}  // namespace raytracer::lanes
