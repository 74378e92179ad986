#include "raytracer/quartic.h"

#include <cmath>

#include "numeric/arc_tangent.h"
#include "numeric/double_powers.h"
#include "numeric/sine_cosine.h"
#include "raytracer/quartic_steps.h"

namespace raytracer {

namespace {

using quartic::kPiThird;
using quartic::kThird;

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
    const auto [p, q, cbP, d] = quartic::depressedCubic(a, b, e);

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
    const quartic::Depressed<double> depressed = quartic::depressedQuartic(
        coefficients[0], coefficients[1], coefficients[2], coefficients[3], coefficients[4]);
    const auto [a3, p, q, r] = depressed;

    int count;
    if (r == 0.0) {
        // y (y^3 + p y + q) = 0.
        count = solveCubic(0.0, p, q, roots.data(), false);
        roots[count++] = 0.0;
    } else {
        // Ferrari: one root z of the resolvent cubic splits the quartic into two quadratics.
        double z;
        const quartic::Resolvent<double> resolvent = quartic::resolventOf(depressed);
        solveCubic(resolvent.a, resolvent.b, resolvent.e, &z, true);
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
