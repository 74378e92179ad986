// The steps of atan2Double's quick stage, with its bounds and the scaling of its ratio's sides
// (numeric/arc_tangent.cpp gives their reasons), written once for doubles and for lanes of
// doubles (whose every lane rounds as one double): the lanes take the scalar function's very
// steps, so that each lane's value, and whether it rounds with certainty, are the scalar's.
#pragma once

#include "numeric/double_double.h"

namespace numeric::arc_tangent_quick {

// The quick stage's error relative to the angle.
constexpr double kError = 0x1p-63;
// Below this t, atan(t) = t (1 - t^2/3 ...) is t itself to far more bits than a rounding needs.
constexpr double kTinyRatio = 0x1p-900;
// min(|x|, |y|) at least kLeastSide and max(|x|, |y|) at most kGreatestSide: the ratio's
// products keep every bit without scaling.
constexpr double kLeastSide = 0x1p-500;
constexpr double kGreatestSide = 0x1p500;
// Beyond those, the sides are scaled by a power of two that brings b into [1, 2), formed from b's
// exponent field (twice 1.0's less b's); first by kPrescale or its reciprocal where b lies
// outside [1 / kPrescale, kPrescale), so that the power is a normal double.
constexpr double kPrescale = 0x1p600;
constexpr int kUnitExponentField = 1023;

// a / b for 0 <= a <= b where none of the products below overflows or loses bits (a >= 2^-500
// and b <= 2^500, or b in [1, 2)), to a part in 2^104 unless below kTinyRatio: hi from the
// reciprocal (so not always the nearest quotient, but at most 1), its remainder exact but for
// the last subtraction's rounding, scaled by the reciprocal in place of a second division.
template <typename Real>
inline Unevaluated<Real> ratio(const Real& a, const Real& b) {
    const Real reciprocal = 1.0 / b;
    const Real hi = a * reciprocal;
    const Unevaluated<Real> p = twoProduct(hi, b);
    return {hi, ((a - p.hi) - p.lo) * reciprocal};
}

// A segment's values: atan(c) and the slope 1 / (1 + c^2) (slopeHi of 26 bits) as pairs, and the
// Taylor coefficients of d^2 to d^8.
template <typename Real>
struct Segment {
    Real atanHi;
    Real atanLo;
    Real slopeHi;
    Real slopeLo;
    const Real* taylor;
};

// atan(t) by the segment's Taylor polynomial in d = t - c (dHi = t.hi - c, exact), dLead being
// dHi's leading 26 bits.
template <typename Real>
inline Unevaluated<Real> series(const Unevaluated<Real>& t, const Segment<Real>& s, const Real& dHi,
                                const Real& dLead) {
    const Real d = dHi + t.lo;
    const Real d2 = d * d;
    const Real d4 = d2 * d2;
    const Real* a = s.taylor;
    const Real rest =
        d2 * ((a[0] + a[1] * d) + d2 * (a[2] + a[3] * d) + d4 * ((a[4] + a[5] * d) + d2 * a[6]));
    // slope d: slope.hi (26 bits) times d's leading 26 bits is exact, the rest small.
    const Real linear = s.slopeHi * dLead;
    // |atan(c)| > |slope d| for every c but 0, where atan(c) is 0.
    const Unevaluated<Real> lead = fastTwoSum(s.atanHi, linear);
    const Real small = s.atanLo + (s.slopeHi * (dHi - dLead) + s.slopeLo * dHi) + s.slopeHi * t.lo;
    return {lead.hi, (lead.lo + small) + rest};  // lo not normalised: the sums after need not
}

// The angle base + sign atan(t) of the octant's base and sign.
template <typename Real>
inline Unevaluated<Real> angle(const Real& baseHi, const Real& baseLo, const Real& sign,
                               const Unevaluated<Real>& atanT) {
    const Unevaluated<Real> high = twoSum(baseHi, Real(sign * atanT.hi));
    return {high.hi, high.lo + (baseLo + sign * atanT.lo)};
}

}  // namespace numeric::arc_tangent_quick
