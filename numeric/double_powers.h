// 2^x and log2(x) in double precision, correctly rounded (to nearest, ties to even) for every
// double, so that every platform gives the same bits: the maths libraries round these
// differently in the last bit, each its own way. The ray tracer's cube roots go through them.
#pragma once

namespace numeric {

double exp2Double(double x);
double log2Double(double x);

}  // namespace numeric
