#include "numeric/trig_lanes.h"

#include "numeric/arc_tangent.h"
#include "numeric/sine_cosine.h"

namespace numeric {

void atan2DoubleLanes(const double* y, const double* x, double* out) {
    for (int i = 0; i < 4; ++i) {
        out[i] = atan2Double(y[i], x[i]);
    }
}

void cosDoubleLanes(const double* x, double* out) {
    for (int i = 0; i < 4; ++i) {
        out[i] = cosDouble(x[i]);
    }
}

}  // namespace numeric
