#include "numeric/float_power_lanes.h"

#include "numeric/float_powers.h"

namespace numeric {

void exp2FloatLanes(const float* x, float* out) {
    for (int i = 0; i < 8; ++i) {
        out[i] = exp2Float(x[i]);
    }
}

void log2FloatLanes(const float* x, float* out) {
    for (int i = 0; i < 8; ++i) {
        out[i] = log2Float(x[i]);
    }
}

void powerFloatLanes(const float* exponent, const float* base, float* out) {
    for (int i = 0; i < 8; ++i) {
        out[i] = exp2Float(exponent[i] * log2Float(base[i]));
    }
}

}  // namespace numeric
