// atan2Double and cosDouble for four values at once, for callers that hold their arguments in
// lanes: the same correctly rounded result on every lane as the scalar function gives.
#pragma once

namespace numeric {

// out[i] = atan2Double(y[i], x[i]) for i = 0..3, bit for bit.
void atan2DoubleLanes(const double* y, const double* x, double* out);

// out[i] = cosDouble(x[i]) for i = 0..3, bit for bit.
void cosDoubleLanes(const double* x, double* out);

}  // namespace numeric
