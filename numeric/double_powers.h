// 2^x and log2(x) in double precision, correctly rounded (to nearest, ties to even) for every
// double, so that every platform gives the same bits: the maths libraries round these
// differently in the last bit, each its own way. The ray tracer's cube roots go through them.
#pragma once

#include <optional>

namespace numeric {

double exp2Double(double x);
double log2Double(double x);

// The first and cheapest stage of each alone, for its tests: the correctly rounded result where
// it can decide, nothing where it leaves the call to the precise ones. exp2Quick takes
// -1022 <= x < 1022, log2Quick positive normal x.
namespace double_powers_stages {
std::optional<double> exp2Quick(double x);
std::optional<double> log2Quick(double x);
}  // namespace double_powers_stages

}  // namespace numeric
