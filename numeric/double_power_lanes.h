// exp2Double and log2Double for four values at once, for callers that hold their arguments in
// lanes: the same correctly rounded result on every lane as the scalar function gives.
#pragma once

namespace numeric {

// out[i] = exp2Double(x[i]) for i = 0..3, bit for bit.
void exp2DoubleLanes(const double* x, double* out);

// out[i] = log2Double(x[i]) for i = 0..3, bit for bit.
void log2DoubleLanes(const double* x, double* out);

}  // namespace numeric
