// x = k pi/2 + r with |r| <= about pi/4, the first step of the sine and cosine: k's two low
// bits choose which of +-sin r, +-cos r is the answer, and r must be known to a small error
// relative to r itself, even when x lies very near a multiple of pi/2 (the nearest a double
// comes is 2^-60.9, at about 2^849).
#pragma once

#include <cmath>
#include <optional>

#include "numeric/double_double.h"
#include "numeric/sine_cosine_tables.h"

namespace numeric {

struct ReducedArgument {
    int quadrant;  // k mod 4
    DoubleDouble r;
};

// Where the quick reduction serves: |k| < 2^19, so that k times the 33-bit parts of pi/2 is
// exact.
constexpr double kQuickReductionLimit = 0x1p19;

// Cody-Waite, for |x| < kQuickReductionLimit: r = ((x - k P1) - k P2) - k P3, the first
// subtraction exact (Sterbenz), k P1 and k P2 exact. Its error is absolute: below 2^-103 from
// pi/2's tail after P3, 2^-102 from rounding k P3, and 2^-105 |r| from the sums. Nothing when
// |r| < 2^-30, where that could exceed 2^-71 relative.
inline std::optional<ReducedArgument> reduceQuickly(double x) {
    using namespace sine_cosine_tables;
    constexpr double kIntegerShift = 0x1.8p52;  // adding it rounds to an integer, ties to even
    const double k = (x * kTwoOverPi + kIntegerShift) - kIntegerShift;
    const DoubleDouble s = twoSum(x - k * kHalfPi1, -k * kHalfPi2);
    const DoubleDouble r = fastTwoSum(s.hi, s.lo - k * kHalfPi3);
    if (std::fabs(r.hi) < 0x1p-30) {
        return std::nullopt;
    }
    return ReducedArgument{static_cast<int>(k) & 3, r};
}

// Payne-Hanek, for any finite |x| > pi/4: x 2/pi formed in integers from the 288 bits of 2/pi
// that matter at x's exponent, exact to 2^-200 of a quadrant; r then within about 2^-103 of
// itself (the conversion to a pair and the product by pi/2).
ReducedArgument reduceExactly(double x);

}  // namespace numeric
