// What the processor offers beyond the x86-64 baseline (which has SSE2), asked once: every fast
// path that needs more chooses by these answers alone.
#pragma once

namespace numeric {

// True where the processor runs AVX2 instructions; false on other architectures. Inline, as lanes
// ask it on every call.
inline bool hasAvx2() {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
#else
    return false;
#endif
}

}  // namespace numeric
