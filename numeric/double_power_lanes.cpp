#include "numeric/double_power_lanes.h"

#include "numeric/double_powers.h"

namespace numeric {

void exp2DoubleLanes(const double* x, double* out) {
    for (int i = 0; i < 4; ++i) {
        out[i] = exp2Double(x[i]);
    }
}

void log2DoubleLanes(const double* x, double* out) {
    for (int i = 0; i < 4; ++i) {
        out[i] = log2Double(x[i]);
    }
}

}  // namespace numeric
