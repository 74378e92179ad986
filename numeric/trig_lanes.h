// atan2Double and cosDouble for four values at once, for callers that hold their arguments in
// lanes: the same correctly rounded result on every lane as the scalar function gives (the head
// of numeric/trig_lanes.cpp says why).
#pragma once

namespace numeric {

// out[i] = atan2Double(y[i], x[i]) for i = 0..3, bit for bit; out may be y or x.
void atan2DoubleLanes(const double* y, const double* x, double* out);

// out[i] = cosDouble(x[i]) for i = 0..3, bit for bit; out may be x.
void cosDoubleLanes(const double* x, double* out);

// The quick stage alone, on lanes where the processor has AVX2: bit i of the result set where
// lane i's quick stage rounds with certainty, out[i] then written with the scalar function's
// value; the other lanes of out left as they were. 0 where the processor lacks AVX2. The
// functions above complete the other lanes by the scalar functions.
int atan2DoubleQuickLanes(const double* y, const double* x, double* out);
int cosDoubleQuickLanes(const double* x, double* out);

}  // namespace numeric
