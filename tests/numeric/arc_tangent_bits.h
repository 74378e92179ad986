// Written bits of atan2Double: the programs' typical angles, their edges, and angles nearest a
// halfway point between two doubles found among 10^7 arc cosines, every tunnel offset and 5 10^6
// other pairs (so that the quick stage cannot round them).
#pragma once

#include <cstdint>
#include <limits>

namespace numeric_test {

struct ArcTangentBits {
    double y;
    double x;
    std::uint64_t bits;
};

inline constexpr ArcTangentBits kArcTangentBits[] = {
    // The cubic's arc cosines (acos(0.5) first); pi/4; x next to +-1.
    {0x1.bb67ae8584caap-1, 0.5, 0x3ff0c152382d7365},
    {0x1.bb67ae8584caap-1, -0.5, 0x4000c152382d7366},
    {0.0, -1.0, 0x400921fb54442d18},
    {0.0, 1.0, 0x0000000000000000},
    {1.0, 0.0, 0x3ff921fb54442d18},
    {0x1.6a09e667f3bcdp-1, 0x1.6a09e667f3bcdp-1, 0x3fe921fb54442d18},
    {0x1.ffffffffffffcp-27, 0x1.fffffffffffffp-1, 0x3e4ffffffffffffc},
    {0x1.6a09e667f3bcdp-26, -0x1.fffffffffffffp-1, 0x400921fb5170194b},
    // Arc cosines nearest a halfway point.
    {0x1.517193267d405p-1, 0x1.8110e1c5a0dep-1, 0x3fe706cecd3882c2},
    {0x1.d26ece6851d2ap-1, -0x1.a64ce781592dep-2, 0x3fffef2676ddd83a},
    {0x1.425e3688e08bp-1, 0x1.8dc5ba2bb1726p-1, 0x3fe5cb5450d91549},
    // Tunnel offsets, the last four nearest a halfway point.
    {0.0, -200.0, 0x400921fb54442d18},
    {320.0, 200.0, 0x3ff031f57e54adbe},
    {-320.0, -200.0, 0xc00109009519d639},
    {-1.0, -200.0, 0xc00917bde937f86f},
    {1.0, 200.0, 0x3f747ad6186952b5},
    {-137.0, 96.0, 0xbfeeb4e278d035a6},
    {274.0, 192.0, 0x3feeb4e278d035a6},
    {224.0, -46.0, 0x3ffc5f9749b85258},
    {-224.0, -46.0, 0xbffc5f9749b85258},
    // Other pairs nearest a halfway point.
    {0x1.b24f8cebd6c27p+19, -0x1.9d50161078206p-11, 0x3ff921fb548114f7},
    {0x1.79de98adb7c1ap-6, 0x1.191ac3cb1a5ecp+14, 0x3eb581f89d31063f},
    {-0x1.4720872ed2ad2p-16, 0x1.8b44e82e4786p-13, 0xbfba63b71a47b16c},
    // Far apart, huge, tiny; an angle of 2^-1024, subnormal; the largest and least.
    {0x1p-1000, -0x1p+1000, 0x400921fb54442d18},
    {0x1p+1000, 0x1p-1000, 0x3ff921fb54442d18},
    {1e300, 3e300, 0x3fd4978fa3269ee1},
    {-1e-300, -3e-300, 0xc0068f095fdf593c},
    {0x1p-1022, 0x1p-1022, 0x3fe921fb54442d18},
    {0x1p-1074, 0x1p-1073, 0x3fddac670561bb4f},
    {1.0, std::numeric_limits<double>::max(), 0x0004000000000000},
    {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(), 0x4002d97c7f3321d2},
    {-std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::denorm_min(),
     0xbfe921fb54442d18},
};

}  // namespace numeric_test
