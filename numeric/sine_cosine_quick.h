// The steps of the sine and cosine's quick stage and its bounds (numeric/sine_cosine.cpp gives
// their reasons), written once for doubles and for lanes of doubles (whose every lane rounds as
// one double): the cosine's lanes take the scalar function's very steps, so that each lane's
// value, and whether it rounds with certainty, are the scalar's.
#pragma once

#include "numeric/double_double.h"
#include "numeric/sine_cosine_tables.h"

namespace numeric::sine_cosine_quick {

// The quick approximation's error, relative.
constexpr double kError = 0x1p-64;
// Where the quick reduction serves: |x| below it.
constexpr double kReductionLimit = 0x1p19;
// Nearer than this to a multiple of pi/2, the quick reduction leaves too few bits.
constexpr double kLeastRemainder = 0x1p-30;
// Below this |x|, cos x rounds to 1.
constexpr double kCosineIsOne = 0x1p-27;
// Adding it rounds to an integer, ties to even.
constexpr double kIntegerShift = 0x1.8p52;

// Cody-Waite's reduction x = k pi/2 + t, t = i/128 + rest (|x| < kReductionLimit).
template <typename Real>
struct Reduction {
    Real k;
    Real t;
    Real i;
    Unevaluated<Real> rest;
};

template <typename Real>
inline Reduction<Real> reduction(const Real& x) {
    using namespace sine_cosine_tables;
    const Real k = (x * kTwoOverPi + kIntegerShift) - kIntegerShift;
    const Real t = x - k * kHalfPi1;
    const Real i = (t * 128.0 + kIntegerShift) - kIntegerShift;
    const Unevaluated<Real> s = twoSum(Real(t - i * 0x1p-7), Real(-k * kHalfPi2));
    return {k, t, i, fastTwoSum(s.hi, Real(s.lo - k * kHalfPi3))};
}

// sign (A cos(e + eLow) + B sin(e + eLow)), A a pair, B to 26 bits (bHead) and its rest, e exact.
template <typename Real>
struct Argument {
    Real sign;
    Real aHi;
    Real aLo;
    Real bHi;
    Real bHead;
    Real bRest;
    Real e;
    Real eLow;
};

template <typename Real>
inline Unevaluated<Real> quickly(const Argument<Real>& arg) {
    using sine_cosine_tables::kTaylor;
    const Real e = arg.e;
    const Real e2 = e * e;
    // sin(e + eLow) - e and cos(e + eLow) - 1.
    const Real sineTail =
        e * e2 * (kTaylor[2].hi + e2 * (kTaylor[4].hi + e2 * kTaylor[6].hi)) + arg.eLow;
    const Real cosineTail =
        e2 * (kTaylor[1].hi + e2 * (kTaylor[3].hi + e2 * kTaylor[5].hi)) - e * arg.eLow;
    // B e = head (eHead + eTail) + rest e, the first product exact (26 by 26 bits).
    const Unevaluated<Real> eSplit = split(e);
    // |A| >= |B e| or A = 0
    const Unevaluated<Real> s = fastTwoSum(arg.aHi, Real(arg.bHead * eSplit.hi));
    const Real tail = ((s.lo + arg.aLo) + (arg.bHead * eSplit.lo + arg.bRest * e)) +
                      (arg.aHi * cosineTail + arg.bHi * sineTail);
    return {s.hi * arg.sign, tail * arg.sign};
}

}  // namespace numeric::sine_cosine_quick
