#include "raytracer/fast_inv_sqrt.h"

#include <cmath>

namespace raytracer {

namespace {

std::array<float, kInvSqrtTableSize> builtInvSqrtTable() {
    std::array<float, kInvSqrtTableSize> table{};
    for (std::uint32_t i = 0; i < kInvSqrtTableSize; ++i) {
        const float sample = std::bit_cast<float>((i << 21) + (std::uint32_t{1} << 20));
        // Extended precision for the root and the division, one rounding to float at the end.
        table[i] = static_cast<float>(1.0L / std::sqrt(static_cast<long double>(sample)));
    }
    return table;
}

}  // namespace

const std::array<float, kInvSqrtTableSize> invSqrtTable = builtInvSqrtTable();

}  // namespace raytracer
