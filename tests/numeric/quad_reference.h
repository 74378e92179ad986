// The reference for the correctly rounded functions: the same function in quad precision (113
// bits, libquadmath), rounded once to double. It is off only for results within about 2^-110 of
// a halfway point between two doubles, far rarer than any input these tests draw. Where the
// compiler has no quad type (the web build), the tests that need it are skipped.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

#if DEMO_QUAD_REFERENCE
#include <quadmath.h>
#endif

namespace numeric_test {

inline bool sameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) || (a != a && b != b);
}

// How many doubles lie between a and b, counting on the one line of all doubles ordered by value
// (so -0 and +0 are one apart, and so are the largest double and infinity).
inline std::uint64_t ulpsApart(double a, double b) {
    const auto ordered = [](double x) {
        const auto bits = std::bit_cast<std::int64_t>(x);
        return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
    };
    const std::int64_t ia = ordered(a);
    const std::int64_t ib = ordered(b);
    return ia > ib ? static_cast<std::uint64_t>(ia) - static_cast<std::uint64_t>(ib)
                   : static_cast<std::uint64_t>(ib) - static_cast<std::uint64_t>(ia);
}

}  // namespace numeric_test
