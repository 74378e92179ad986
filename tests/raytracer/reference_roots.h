// Real roots of a polynomial of degree four or less within an interval, without a closed form:
// the roots of the derivative, found the same way, cut the interval into pieces on which the
// polynomial is monotonic, and each piece whose ends differ in sign holds exactly one root, which
// safeguarded Newton steps close in on.
#pragma once

#include <array>

namespace raytracer::reference {

inline constexpr int kMaxDegree = 4;

struct Polynomial {
    std::array<double, kMaxDegree + 1> coefficients{};  // of t^0 up to t^degree
    int degree = 0;

    double operator()(double t) const;
    Polynomial derivative() const;
};

struct Roots {
    std::array<double, kMaxDegree> values{};
    int count = 0;
};

// The roots in [low, high], ascending. A double root, where the polynomial touches zero without
// changing sign (a ray grazing a surface), is reported once if the polynomial's value there comes
// out exactly zero, and not at all if rounding leaves it off zero.
Roots rootsBetween(const Polynomial& polynomial, double low, double high);

}  // namespace raytracer::reference
