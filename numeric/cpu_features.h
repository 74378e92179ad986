// What the processor offers beyond the x86-64 baseline (which has SSE2), asked once: every fast
// path that needs more chooses by these answers alone.
#pragma once

namespace numeric {

// True where the processor runs AVX2 instructions; false on other architectures.
bool hasAvx2();

}  // namespace numeric
