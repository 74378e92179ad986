// The arithmetic solveQuartic and solveQuarticLanes share, written once for a double or for lanes
// of doubles, so that each lane goes through the same operations in the same order.
#pragma once

namespace raytracer::quartic {

inline constexpr double kThird = 0.3333333333333333;
inline constexpr double kMinusThird = -0.3333333333333333;
inline constexpr double kTwoOver27 = 0.07407407407407408;
inline constexpr double kPiThird = 1.0471975511965979;

// y^4 + p y^2 + q y + r = 0 with x = y - a3 / 4.
template <typename D>
struct Depressed {
    D a3, p, q, r;
};

// From the coefficients c[i] of t^i.
template <typename D>
[[gnu::always_inline]] inline Depressed<D> depressedQuartic(D c0, D c1, D c2, D c3, D c4) {
    const D k = 1.0 / c4;
    const D a3 = c3 * k;
    const D a2 = c2 * k;
    const D a1 = c1 * k;
    const D a0 = c0 * k;
    const D sq = a3 * a3;
    const D p = -0.375 * sq + a2;
    const D q = 0.125 * sq * a3 - 0.5 * a3 * a2 + a1;
    const D r = -0.01171875 * sq * sq + 0.0625 * sq * a2 - 0.25 * a3 * a1 + a0;
    return {a3, p, q, r};
}

// x^3 + a x^2 + b x + e = 0 as y^3 + 3 p y + 2 q = 0 with x = y - a / 3, cbP = p^3 and the
// discriminant d = q^2 + p^3.
template <typename D>
struct DepressedCubic {
    D p, q, cbP, d;
};

template <typename D>
[[gnu::always_inline]] inline DepressedCubic<D> depressedCubic(D a, D b, D e) {
    const D sqA = a * a;
    const D p = kThird * (kMinusThird * sqA + b);
    const D q = 0.5 * (kTwoOver27 * a * sqA - kThird * a * b + e);
    const D cbP = p * p * p;
    return {p, q, cbP, q * q + cbP};
}

// Ferrari's resolvent cubic x^3 + a x^2 + b x + e of the depressed quartic: one root z of it
// splits the quartic into two quadratics.
template <typename D>
struct Resolvent {
    D a, b, e;
};

template <typename D>
[[gnu::always_inline]] inline Resolvent<D> resolventOf(const Depressed<D>& x) {
    return {-0.5 * x.p, -x.r, 0.5 * x.r * x.p - 0.125 * x.q * x.q};
}

}  // namespace raytracer::quartic
