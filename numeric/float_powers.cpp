#include "numeric/float_powers.h"

#include <bit>
#include <cstdint>
#include <limits>

#include "numeric/float_powers_tables.h"

namespace numeric {
namespace {

using namespace float_powers;

std::uint32_t top12(float x) {
    return std::bit_cast<std::uint32_t>(x) >> 20;
}

}  // namespace

float exp2Float(float x) {
    const std::uint32_t abstop = top12(x) & 0x7ff;
    if (abstop >= top12(128.0f)) {  // |x| >= 128, or NaN
        if (x == -std::numeric_limits<float>::infinity()) {
            return 0.0f;
        }
        if (abstop >= top12(std::numeric_limits<float>::infinity())) {
            return x + x;
        }
        if (x > 0.0f) {
            return std::numeric_limits<float>::infinity();
        }
        if (x <= -150.0f) {
            return 0.0f;
        }
    }
    const double xd = x;
    double kd = xd + kExpShift;
    const std::uint64_t ki = std::bit_cast<std::uint64_t>(kd);
    kd -= kExpShift;  // k/32
    const double r = xd - kd;
    const std::uint64_t t = kExpTable[ki % kExpEntries] + (ki << (52 - kExpTableBits));
    const double s = std::bit_cast<double>(t);
    const double z = kExpPoly[0] * r + kExpPoly[1];
    const double r2 = r * r;
    double y = kExpPoly[2] * r + 1;
    y = z * r2 + y;
    y = y * s;
    return static_cast<float>(y);
}

float log2Float(float x) {
    std::uint32_t ix = std::bit_cast<std::uint32_t>(x);
    if (ix == 0x3f800000) {  // exactly 0, whatever the rounding
        return 0.0f;
    }
    if (ix - 0x00800000 >= 0x7f800000 - 0x00800000) {  // below 2^-126, infinite or NaN
        if (ix * 2 == 0) {
            return -std::numeric_limits<float>::infinity();
        }
        if (ix == 0x7f800000) {
            return x;
        }
        if ((ix & 0x80000000) != 0 || ix * 2 >= 0xff000000) {
            return std::numeric_limits<float>::quiet_NaN();
        }
        // A subnormal, made normal.
        ix = std::bit_cast<std::uint32_t>(x * 0x1p23f);
        ix -= 23 << 23;
    }
    const std::uint32_t tmp = ix - kLogOffset;
    const int i = static_cast<int>((tmp >> (23 - kLogTableBits)) % kLogEntries);
    const std::uint32_t top = tmp & 0xff800000;
    const std::uint32_t iz = ix - top;
    const int k = static_cast<std::int32_t>(tmp) >> 23;
    const double invc = kLogTable[i].invc;
    const double logc = kLogTable[i].logc;
    const double z = std::bit_cast<float>(iz);

    const double r = z * invc - 1;
    const double y0 = logc + static_cast<double>(k);
    const double r2 = r * r;
    double y = kLogPoly[1] * r + kLogPoly[2];
    y = kLogPoly[0] * r2 + y;
    const double p = kLogPoly[3] * r + y0;
    y = y * r2 + p;
    return static_cast<float>(y);
}

}  // namespace numeric
