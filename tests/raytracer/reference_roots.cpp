/*
 * Evaluates polynomials and finds their roots by recursion on the degree. rootsBetween
 * differentiates until a straight line is left, solves that directly, and on the way back uses
 * each level's roots as the piece ends of the level above. closeIn then refines one sign change at
 * a time.
 */
#include "tests/raytracer/reference_roots.h"

#include <cmath>
#include <limits>

namespace raytracer::reference {

// Horner's scheme, from the highest coefficient down: {2, -3, 1} at t = 3 goes through 1, 0 and 2.
double Polynomial::operator()(double t) const {
    double value = coefficients[degree];
    for (int i = degree - 1; i >= 0; --i) {
        value = value * t + coefficients[i];
    }
    return value;
}

Polynomial Polynomial::derivative() const {
    Polynomial slope;
    slope.degree = degree > 0 ? degree - 1 : 0;
    for (int i = 1; i <= degree; ++i) {
        slope.coefficients[i - 1] = i * coefficients[i];
    }
    return slope;
}

namespace {

constexpr int kMaxSteps = 200;

// The single root of a polynomial that is monotonic on [low, high] and changes sign there:
// Newton steps while they stay inside the bracket, halving it otherwise.
double closeIn(const Polynomial& polynomial, double low, double high, bool positiveAtLow) {
    const Polynomial slope = polynomial.derivative();
    double t = 0.5 * (low + high);
    for (int step = 0; step < kMaxSteps; ++step) {
        const double value = polynomial(t);
        if (value == 0.0) {
            return t;
        }
        // The end that shares t's sign moves to t, so the bracket keeps its sign change.
        if ((value > 0.0) == positiveAtLow) {
            low = t;
        } else {
            high = t;
        }
        const double gradient = slope(t);
        // A zero gradient yields low, which the strict test below rejects, so the step becomes a
        // halving.
        double next = gradient != 0.0 ? t - value / gradient : low;
        if (!(next > low && next < high)) {
            next = 0.5 * (low + high);
        }
        const double resolution = 4.0 * std::numeric_limits<double>::epsilon() *
                                  std::fmax(std::fabs(low), std::fabs(high));
        if (next == t || high - low <= resolution) {
            return next;
        }
        t = next;
    }
    return t;
}

}  // namespace

Roots rootsBetween(const Polynomial& polynomial, double low, double high) {
    Roots roots;
    if (polynomial.degree == 0) {
        return roots;
    }
    if (polynomial.degree == 1) {
        const double slope = polynomial.coefficients[1];
        const double root = -polynomial.coefficients[0] / slope;
        // Testing the slope here also drops the infinity or NaN that dividing by a zero slope
        // gives.
        if (slope != 0.0 && root >= low && root <= high) {
            roots.values[roots.count++] = root;
        }
        return roots;
    }
    // Between two turning points the polynomial is monotonic: a root lies inside a piece whose
    // ends differ in sign, or exactly on an end.
    const Roots turns = rootsBetween(polynomial.derivative(), low, high);
    double from = low;
    double fromValue = polynomial(low);
    if (fromValue == 0.0) {
        roots.values[roots.count++] = low;
    }
    // For t^2 - 3t + 2 on [0, 3] the turn at 1.5 gives the values 2, -0.25, 2: two pieces, with
    // the roots 1 and 2.
    for (int piece = 0; piece <= turns.count; ++piece) {
        const double to = piece < turns.count ? turns.values[piece] : high;
        const double toValue = polynomial(to);
        if (toValue == 0.0) {
            roots.values[roots.count++] = to;
        } else if (fromValue != 0.0 && (fromValue > 0.0) != (toValue > 0.0)) {
            // fromValue is nonzero here: a zero start is already recorded, and would otherwise
            // pass for a negative one and feign a sign change.
            roots.values[roots.count++] = closeIn(polynomial, from, to, fromValue > 0.0);
        }
        from = to;
        fromValue = toValue;
    }
    return roots;
}

}  // namespace raytracer::reference
