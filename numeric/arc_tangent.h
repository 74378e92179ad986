// atan2(y, x) in double precision, correctly rounded (the exact angle rounded to the nearest
// double, ties to even) for every pair of doubles, so that every platform forms the same bits:
// the maths libraries each misround a different few inputs in a thousand. Zeros, infinities and
// NaN as C's Annex F says.
#pragma once

namespace numeric {

double atan2Double(double y, double x);

// The accurate path alone, which atan2Double takes only for the rare angles its fast one cannot
// round with certainty; exposed so that tests can compare it over many inputs.
double atan2DoubleAccurate(double y, double x);

}  // namespace numeric
