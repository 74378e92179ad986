// The quick stages of exp2Double and log2Double, written once for doubles and for lanes of
// doubles (whose every lane rounds as one double): the lanes take the very steps of the scalar
// functions, so that each lane's value, and whether it rounds with certainty, are the scalar's.
// Each gives hi + lo and its margin for roundedIfWithin.
#pragma once

#include "numeric/double_powers_tables.h"

namespace numeric::double_powers_quick {

// exp2Double's first path, 2^-60 <= |x| <= 1022: the result is normal, the mantissa times
// 2^exponent exact.
inline constexpr double kExp2Least = 0x1p-60;
inline constexpr double kExp2Greatest = 1022.0;

// x + kExp2RoundingShift rounds x to a multiple k/256 (ties to even), whose last bits then count
// k; for |x| < 2^43.
inline constexpr double kExp2RoundingShift = 0x1.8p52 / (1 << double_powers::kExp2TableBits);

// The bits of z cut for the product with the quick table's 8-bit inverse.
inline constexpr int kLog2CutBits = 8;

template <typename Real>
struct Approximation {
    Real hi;
    Real lo;
    Real margin;
};

// 2^(j/256) * (1 + p) from the table's hi and mid, p = 2^r - 1 by its series to r^5 in plain
// double: |p| < 0.6941 |r| < 2^-9.52, so its roundings cost little of the result. With w = hi p,
// the error is below 0.6 * 2^-50 |w| + 2^-66.6 hi: p to 2.74 * 2^-53 of itself (ln 2 stored to
// 2^-53.47, r ln 2 and the last sum rounded, 2^-53 each, the terms from r^2 on below 2^-10.5 of
// p with their own roundings), w and w + (mid + v) rounded (2^-53 |w| each, the last also 2^-79
// hi from mid); the series after r^5 (2^-66.7) and the table's lo (2^-79) left out. The margin
// adds 2^-52 |lo| for the rounding test's own sums of lo, unnormalised: in all below hi (0.6 |r|
// 2^-50 + 2^-66).
template <typename Real>
inline Approximation<Real> exp2Quick(const Real& hi, const Real& mid, const Real& r,
                                     const Real& rMagnitude) {
    using namespace double_powers;
    const Real rSquare = r * r;
    const Real p = r * kExp2Quick[0] + rSquare * ((kExp2Quick[1] + r * kExp2Quick[2]) +
                                                  rSquare * (kExp2Quick[3] + r * kExp2Quick[4]));
    return {hi, hi * p + (mid + mid * p), hi * (0x1.7p-51 * rMagnitude + 0x1p-66)};
}

template <typename Real>
struct Log2Sums {
    Real hi;
    Real lo;
    Real rSquare;
    Real rest;
};

// exponent - log2(inverse) + log2(1 + r) = hi + lo, with the quick table's 8-bit inverse: r =
// z * inverse - 1 is then one double, exact from z's halves zHi (z cut by kLog2CutBits) and the
// rest. hi is the exponent, the table's short hi and r1 / ln2, all multiples of 2^-42 below
// 2^11, so exact (r1 is r rounded to a multiple of 2^-24, times 1/ln2's top 19 bits); lo the rest
// of r / ln2 and the series beyond it, q, in plain double. The error is below 8.75 * 2^-53 |q| +
// 5 * 2^-53 |rest| + 2^-75.8: q to 5.75 * 2^-53 of itself (the coefficient of r^2 stored, its sum
// with the term in r^3, the next and the last sum rounded, r^2 and the product, the smaller
// terms' roundings), q's sum into lo and the rounding test's own sums of lo, unnormalised (3 *
// 2^-53 |lo|); the rest's two sums (2^-53 each) and d / ln2 and r times 1/ln2's rest rounded
// (|d| <= 2^-25, 2^-76.9 with that rest's own error); the series after r^9 (below 0.144
// |r|^10, 2^-77.2, as |r| <= 2^-7.44) and the table's short lo (2^-94). |q| < 0.7241 r^2, hence
// log2Approximation's margin.
template <typename Real>
inline Log2Sums<Real> log2Quick(const Real& exponent, const Real& inverse, const Real& minusLog2Hi,
                                const Real& minusLog2Lo, const Real& z, const Real& zHi) {
    using namespace double_powers;
    constexpr double kRoundingShift = 0x1.8p28;  // to a multiple of 2^-24
    const Real zLo = z - zHi;
    const Real r = (zHi * inverse - 1.0) + zLo * inverse;
    const Real r1 = (r + kRoundingShift) - kRoundingShift;
    const Real rest = (r - r1) * kInverseLn2Short + r * kInverseLn2Rest;
    const Real rSquare = r * r;
    const Real rFourth = rSquare * rSquare;
    const Real q =
        rSquare *
        (((kLog2Quick[0] + r * kLog2Quick[1]) + rSquare * (kLog2Quick[2] + r * kLog2Quick[3])) +
         rFourth *
             ((kLog2Quick[4] + r * kLog2Quick[5]) + rSquare * (kLog2Quick[6] + r * kLog2Quick[7])));
    const Real hi = (exponent + minusLog2Hi) + r1 * kInverseLn2Short;
    const Real lo = (minusLog2Lo + rest) + q;
    return {hi, lo, rSquare, rest};
}

// hi + lo and the margin of its error, with the magnitude of its rest.
template <typename Real>
inline Approximation<Real> log2Approximation(const Log2Sums<Real>& y, const Real& restMagnitude) {
    return {y.hi, y.lo, 0x1p-50 * (y.rSquare + restMagnitude) + 0x1p-75};
}

}  // namespace numeric::double_powers_quick
