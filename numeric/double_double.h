// Values carried as an unevaluated sum hi + lo of two doubles, |lo| <= ulp(hi) / 2: about 106
// bits, enough for the correctly rounded functions to decide their one last rounding. Plain IEEE
// operations only, no fused multiply-add (which some targets emulate slowly), so that every
// platform forms the same bits. Products must stay below 2^996 in magnitude, where the split of
// a factor into halves would overflow.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>

namespace numeric {

// A pair of one kind of value, doubles or the lanes of a vector of doubles, which the steps
// below treat alike, each lane rounding as one double: the vector kernels take the very steps
// the scalar functions do.
template <typename Real>
struct Unevaluated {
    Real hi;
    Real lo;
};

using DoubleDouble = Unevaluated<double>;

// a + b exactly, when |a| >= |b| or a is zero.
template <typename Real>
inline Unevaluated<Real> fastTwoSum(const Real& a, const Real& b) {
    const Real s = a + b;
    return {s, b - (s - a)};
}

// a + b exactly, for any order of magnitude.
template <typename Real>
inline Unevaluated<Real> twoSum(const Real& a, const Real& b) {
    const Real s = a + b;
    const Real bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// a = hi + lo exactly, hi of 26 significant bits and lo of 26 besides its sign (Dekker), so that
// the product of two halves is exact.
template <typename Real>
inline Unevaluated<Real> split(const Real& a) {
    constexpr double kSplitter = 134217729.0;  // 2^27 + 1
    const Real c = kSplitter * a;
    const Real hi = c - (c - a);
    return {hi, a - hi};
}

// x with the lowest `count` bits of its significand cleared (cut toward zero), short enough for
// its product with another short factor to be exact.
inline double withoutLowBits(double x, int count) {
    const std::uint64_t mask = (std::uint64_t{1} << count) - 1;
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(x) & ~mask);
}

// a * b exactly.
template <typename Real>
inline Unevaluated<Real> twoProduct(const Real& a, const Real& b) {
    const auto [aHi, aLo] = split(a);
    const auto [bHi, bLo] = split(b);
    const Real p = a * b;
    return {p, ((aHi * bHi - p) + aHi * bLo + aLo * bHi) + aLo * bLo};
}

inline DoubleDouble add(DoubleDouble a, DoubleDouble b) {
    const DoubleDouble s = twoSum(a.hi, b.hi);
    const DoubleDouble t = twoSum(a.lo, b.lo);
    const DoubleDouble u = fastTwoSum(s.hi, s.lo + t.hi);
    return fastTwoSum(u.hi, u.lo + t.lo);
}

inline DoubleDouble add(DoubleDouble a, double b) {
    const DoubleDouble s = twoSum(a.hi, b);
    return fastTwoSum(s.hi, s.lo + a.lo);
}

inline DoubleDouble multiply(DoubleDouble a, DoubleDouble b) {
    const DoubleDouble p = twoProduct(a.hi, b.hi);
    return fastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

inline DoubleDouble multiply(DoubleDouble a, double b) {
    const DoubleDouble p = twoProduct(a.hi, b);
    return fastTwoSum(p.hi, p.lo + a.lo * b);
}

// n / d: three quotient digits, each taken from the remainder left by those before.
inline DoubleDouble divide(DoubleDouble n, DoubleDouble d) {
    const double q1 = n.hi / d.hi;
    const DoubleDouble r1 = add(n, multiply(d, -q1));
    const double q2 = r1.hi / d.hi;
    const DoubleDouble r2 = add(r1, multiply(d, -q2));
    return add(fastTwoSum(q1, q2), r2.hi / d.hi);
}

// hi + lo rounded to the nearest double, when every value within margin of it would round to that
// same double; nothing when the approximation lies too near a halfway point between two doubles
// to decide, and a more precise one is needed. Rounding is monotone, so the two ends agreeing
// settles every value between them. The margin should hold some slack for the roundings of this
// test's own sums, 2^-53 of |lo| + margin (about 2^-104 of hi where |lo| <= ulp(hi) / 2).
inline std::optional<double> roundedIfWithin(DoubleDouble y, double margin) {
    const double up = y.hi + (y.lo + margin);
    const double down = y.hi + (y.lo - margin);
    if (up != down) {
        return std::nullopt;
    }
    return up;
}

// The same with a margin relative to the value.
inline std::optional<double> roundedIfSure(DoubleDouble y, double relativeError) {
    return roundedIfWithin(y, relativeError * std::fabs(y.hi));
}

}  // namespace numeric
