// Sine and cosine in double precision, correctly rounded (to nearest, ties to even, of the exact
// value), so that every platform gives the same bits: the maths libraries do not, and each of
// them misrounds about one result in a thousand. They give NaN for infinities and NaN, and keep
// the sign of a zero in sin, as C's Annex F asks.
#pragma once

namespace numeric {

double sinDouble(double x);
double cosDouble(double x);

}  // namespace numeric
