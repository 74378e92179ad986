// Inputs of the correctly rounded powers that the quick stages must leave to the precise ones,
// computed with the quad-precision reference (so only where the compiler has one).
#pragma once

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "tests/numeric/quad_reference.h"

namespace numeric_test {

#if DEMO_QUAD_REFERENCE

// Inputs whose results lie near a halfway point between two doubles. 2^x near 1 +- an odd
// multiple of half an ulp: x is tiny, and its own rounding moves 2^x by less than 2^-40 of an
// ulp, where only the precise path decides. log2(x) near a halfway point m of size 512 to 1024:
// x = 2^m rounded moves log2 by at most 2^-9.5 of an ulp, and about one in ten of these lies
// nearer than the fast approximation decides.
inline std::vector<double> hardExp2Inputs() {
    std::vector<double> inputs;
    for (int i = 1; i < 4000; i += 2) {
        const __float128 above = 1 + static_cast<__float128>(std::ldexp(i, -53));
        const __float128 below = 1 - static_cast<__float128>(std::ldexp(i, -54));
        inputs.push_back(static_cast<double>(log2q(above)));
        inputs.push_back(static_cast<double>(log2q(below)));
    }
    return inputs;
}

inline std::vector<double> hardLog2Inputs() {
    std::vector<double> inputs;
    std::mt19937_64 random(5);
    for (int i = 0; i < 4000; ++i) {
        const double m = std::uniform_real_distribution<double>(512.0, 1023.0)(random);
        const __float128 halfway =
            m + static_cast<__float128>(std::nextafter(m, std::numeric_limits<double>::infinity()) -
                                        m) /
                    2;
        inputs.push_back(static_cast<double>(exp2q(i % 2 ? halfway : -halfway)));
    }
    return inputs;
}

#endif

}  // namespace numeric_test
