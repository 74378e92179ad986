#include "raytracer/quartic.h"

#include <cmath>

#include "numeric/arc_tangent.h"
#include "numeric/double_powers.h"
#include "numeric/sine_cosine.h"

namespace raytracer {

namespace {

constexpr double kThird = 0.3333333333333333;
constexpr double kMinusThird = -0.3333333333333333;
constexpr double kTwoOver27 = 0.07407407407407408;
constexpr double kPiThird = 1.0471975511965979;

// Through our own powers, not the library's, whose last bits differ between platforms.
double cubeRoot(double x) {
    if (x > 0.0) {
        return numeric::exp2Double(numeric::log2Double(x) * kThird);
    }
    if (x < 0.0) {
        return -numeric::exp2Double(numeric::log2Double(-x) * kThird);
    }
    return 0.0;
}

double arcCosine(double x) {
    return numeric::atan2Double(std::sqrt(1.0 - x * x), x);
}

// x^3 + a x^2 + b x + e = 0. With firstOnly, only roots[0] is computed, though the count is
// still that of all the roots.
int solveCubic(double a, double b, double e, double* roots, bool firstOnly) {
    const double sqA = a * a;
    const double p = kThird * (kMinusThird * sqA + b);
    const double q = 0.5 * (kTwoOver27 * a * sqA - kThird * a * b + e);
    const double cbP = p * p * p;
    const double d = q * q + cbP;

    int count;
    if (d == 0.0) {
        if (q == 0.0) {
            roots[0] = 0.0;
            count = 1;
        } else {
            const double u = cubeRoot(-q);
            roots[0] = 2.0 * u;
            if (!firstOnly) {
                roots[1] = -u;
            }
            count = 2;
        }
    } else if (d < 0.0) {
        // Three real roots.
        const double phi = kThird * arcCosine(-q / std::sqrt(-cbP));
        const double m = 2.0 * std::sqrt(-p);
        roots[0] = m * numeric::cosDouble(phi);
        if (!firstOnly) {
            roots[1] = -m * numeric::cosDouble(phi + kPiThird);
            roots[2] = -m * numeric::cosDouble(phi - kPiThird);
        }
        count = 3;
    } else {
        const double s = std::sqrt(d);
        roots[0] = cubeRoot(s - q) - cubeRoot(s + q);
        count = 1;
    }

    const double shift = kThird * a;
    const int computed = firstOnly ? 1 : count;
    for (int i = 0; i < computed; ++i) {
        roots[i] -= shift;
    }
    return count;
}

// y^2 + 2 g y + w = 0.
int solveHalfQuadratic(double g, double w, double* roots) {
    const double d = g * g - w;
    if (d == 0.0) {
        roots[0] = -g;
        return 1;
    }
    if (d < 0.0) {
        return 0;
    }
    const double s = std::sqrt(d);
    roots[0] = s - g;
    roots[1] = -s - g;
    return 2;
}

}  // namespace

int solveQuartic(std::span<const double, 5> coefficients, std::span<double, 4> roots) {
    const double k = 1.0 / coefficients[4];
    const double a3 = coefficients[3] * k;
    const double a2 = coefficients[2] * k;
    const double a1 = coefficients[1] * k;
    const double a0 = coefficients[0] * k;

    // Depressed: y^4 + p y^2 + q y + r = 0 with x = y - a3 / 4.
    const double sq = a3 * a3;
    const double p = -0.375 * sq + a2;
    const double q = 0.125 * sq * a3 - 0.5 * a3 * a2 + a1;
    const double r = -0.01171875 * sq * sq + 0.0625 * sq * a2 - 0.25 * a3 * a1 + a0;

    int count;
    if (r == 0.0) {
        // y (y^3 + p y + q) = 0.
        count = solveCubic(0.0, p, q, roots.data(), false);
        roots[count++] = 0.0;
    } else {
        // Ferrari: one root z of the resolvent cubic splits the quartic into two quadratics.
        double z;
        solveCubic(-0.5 * p, -r, 0.5 * r * p - 0.125 * q * q, &z, true);
        double u = z * z - r;
        const double v = 2.0 * z - p;
        if (u < 0.0 || v < 0.0) {
            return 0;
        }
        u = std::sqrt(u);
        const double h = 0.5 * std::sqrt(v);
        const bool qNegative = q < 0.0;
        count = solveHalfQuadratic(qNegative ? -h : h, z - u, roots.data());
        count += solveHalfQuadratic(qNegative ? h : -h, z + u, roots.data() + count);
    }

    const double shift = 0.25 * a3;
    for (int i = 0; i < count; ++i) {
        roots[i] -= shift;
    }
    return count;
}

}  // namespace raytracer
