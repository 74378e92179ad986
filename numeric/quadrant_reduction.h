// x = k pi/2 + r with |r| <= pi/4, the first step of the sine and cosine: k's two low bits
// choose which of +-sin r, +-cos r is the answer, and r must be known to a small error relative
// to r itself, even when x lies very near a multiple of pi/2 (the nearest a double comes is
// 2^-60.9, at about 2^849).
#pragma once

#include "numeric/double_double.h"

namespace numeric {

struct ReducedArgument {
    int quadrant;  // k mod 4
    DoubleDouble r;
};

// Payne-Hanek, for any finite |x| >= 1/2: x 2/pi formed in integers from the 288 bits of 2/pi
// that matter at x's exponent, exact to 2^-200 of a quadrant; r then within about 2^-103 of
// itself (the conversion to a pair and the product by pi/2).
ReducedArgument reduceExactly(double x);

}  // namespace numeric
