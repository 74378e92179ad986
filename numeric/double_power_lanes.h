// exp2Double and log2Double for four values at once, for callers that hold their arguments in
// lanes: the same correctly rounded result on every lane as the scalar function gives.
#pragma once

namespace numeric {

// out[i] = exp2Double(x[i]) for i = 0..3, bit for bit (out may be x).
void exp2DoubleLanes(const double* x, double* out);

// out[i] = log2Double(x[i]) for i = 0..3, bit for bit (out may be x).
void log2DoubleLanes(const double* x, double* out);

#if defined(__x86_64__)
// The quick stage on lanes alone, for its tests; only where hasAvx2(). Bit i of the result is set
// where it decided lane i, whose result is then out[i]: exactly the lanes that the scalar quick
// stage decides on the scalar function's first path (exp2: 2^-60 <= |x| <= 1022, log2: positive
// normal x), with its value.
namespace double_power_lanes_stages {
unsigned exp2QuickLanes(const double* x, double* out);
unsigned log2QuickLanes(const double* x, double* out);
}  // namespace double_power_lanes_stages
#endif

}  // namespace numeric
