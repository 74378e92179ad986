#include "raytracer/fast_inv_sqrt.h"

#include <cmath>

namespace raytracer {

std::array<float, kInvSqrtTableSize> invSqrtTable{};

void buildInvSqrtTable() {
    for (std::uint32_t i = 0; i < kInvSqrtTableSize; ++i) {
        const float sample = std::bit_cast<float>((i << 21) + (std::uint32_t{1} << 20));
        // Extended precision for the root and the division, one rounding to float at the end.
        invSqrtTable[i] = static_cast<float>(1.0L / std::sqrt(static_cast<long double>(sample)));
    }
}

}  // namespace raytracer
