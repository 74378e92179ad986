// Four quartics at once on lanes of doubles: solveQuartic's operations in its order on every lane,
// its branches taken by masks, so that each lane has the roots and count solveQuartic gives it.
#pragma once

#include <array>

namespace raytracer {

inline constexpr int kQuarticLanes = 4;

struct QuarticRoots {
    std::array<double, 4> roots;  // the front `count` of them, in solveQuartic's order
    int count = 0;
};

// coefficients[i][lane] multiplies t^i in lane's quartic.
using QuarticCoefficientLanes = std::array<std::array<double, kQuarticLanes>, 5>;

// answers[lane] is what solveQuartic answers for lane's coefficients (their roots' bits, NaN's
// payload aside): four doubles a vector where the processor has AVX2, else solveQuarticPairs.
void solveQuarticLanes(const QuarticCoefficientLanes& coefficients,
                       std::array<QuarticRoots, kQuarticLanes>& answers);
// The same on pairs of doubles: SSE2, which every x86-64 processor has (elsewhere what the
// compiler makes of the vectors).
void solveQuarticPairs(const QuarticCoefficientLanes& coefficients,
                       std::array<QuarticRoots, kQuarticLanes>& answers);

}  // namespace raytracer
