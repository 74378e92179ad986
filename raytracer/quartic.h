// Real roots of a polynomial of degree four, in closed form: Ferrari's resolvent cubic and two
// quadratics, the cubics by Cardano's formula or its trigonometric form. Exact comparisons with
// zero, no tolerance anywhere.
#pragma once

#include <span>

namespace raytracer {

// coefficients[i] multiplies t^i; coefficients[4] must be nonzero. Writes the roots, unordered
// and possibly repeated, to the front of `roots` and answers their count (0 to 4).
int solveQuartic(std::span<const double, 5> coefficients, std::span<double, 4> roots);

}  // namespace raytracer
