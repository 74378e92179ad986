// What the lane tests mix among ordinary values, the widths they run at, and how they compare a
// lane's answer with its plain twin's: the same bits, NaNs alike (which NaN an operation gives may
// depend on the order of its operands, which the compiler may swap, and no pixel keeps a NaN's
// bits).
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "raytracer/float_lanes.h"
#include "raytracer/vec3.h"

namespace raytracer {

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();
inline constexpr float kEdges[] = {kNaN,
                                   kInfinity,
                                   -kInfinity,
                                   0.0f,
                                   -0.0f,
                                   std::numeric_limits<float>::denorm_min() * 37.0f,
                                   -std::numeric_limits<float>::denorm_min(),
                                   3.0e38f,
                                   -3.0e38f,
                                   1.0f};

inline bool sameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) ||
           (std::isnan(a) && std::isnan(b));
}

inline bool sameBits(const Vec3& a, const Vec3& b) {
    return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z);
}

// Every lane width this processor has.
inline std::vector<int> availableLaneWidths() {
    std::vector<int> widths;
    for (const int width : {4, 8}) {
        if (lanes::available(width)) {
            widths.push_back(width);
        }
    }
    return widths;
}

}  // namespace raytracer
