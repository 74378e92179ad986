// atan2Double is the exact angle rounded to the nearest double: against the quad-precision
// reference over the programs' inputs (every tunnel offset, the cubic's arc cosines, their ends
// near +-1) and over every exponent; within an ulp of the platform's library, and right where the
// two differ; a table of results written out (which the web build checks too); Annex F's values.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <random>
#include <vector>

#include "numeric/arc_tangent.h"
#include "tests/numeric/arc_tangent_bits.h"
#include "tests/numeric/quad_reference.h"

namespace {

using numeric_test::sameBits;
using numeric_test::ulpsApart;

struct Pair {
    double y;
    double x;
};

// atan2(dx, dy) of the tunnel's every offset.
std::vector<Pair> tunnelOffsets() {
    std::vector<Pair> pairs;
    for (int dy = -200; dy <= 200; ++dy) {
        for (int dx = -320; dx <= 320; ++dx) {
            pairs.push_back({static_cast<double>(dx), static_cast<double>(dy)});
        }
    }
    return pairs;
}

// atan2(sqrt(1 - x^2), x): x over [-1, 1], and within 2^-k of its ends for every k.
std::vector<Pair> arcCosines(std::size_t count) {
    std::mt19937_64 random(23);
    std::uniform_real_distribution<double> anywhere(-1.0, 1.0);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    std::vector<Pair> pairs;
    for (std::size_t i = 0; i < count; ++i) {
        double x = anywhere(random);
        if (i % 2 == 1) {
            x = std::copysign(1.0 - std::ldexp(mantissa(random), -1 - static_cast<int>(i % 53)), x);
        }
        pairs.push_back({std::sqrt(1.0 - x * x), x});
    }
    return pairs;
}

// Both signs and every exponent of y; x's exponent near y's (within 70), or anywhere.
std::vector<Pair> everyExponent(std::size_t count) {
    std::mt19937_64 random(2027);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    std::uniform_int_distribution<int> exponent(-1075, 1023);
    std::uniform_int_distribution<int> near(-70, 70);
    std::vector<Pair> pairs;
    for (std::size_t i = 0; i < count; ++i) {
        const int ey = exponent(random);
        const int ex = i % 4 == 0 ? exponent(random) : std::clamp(ey + near(random), -1074, 1023);
        const double sy = random() % 2 == 0 ? 1.0 : -1.0;
        const double sx = random() % 2 == 0 ? 1.0 : -1.0;
        pairs.push_back(
            {sy * std::ldexp(mantissa(random), ey), sx * std::ldexp(mantissa(random), ex)});
    }
    return pairs;
}

std::vector<std::vector<Pair>> inputSets() {
    return {tunnelOffsets(), arcCosines(100000), everyExponent(100000)};
}

#if DEMO_QUAD_REFERENCE
double exactAngleRounded(double y, double x) {
    return static_cast<double>(atan2q(static_cast<__float128>(y), static_cast<__float128>(x)));
}
#endif

TEST(ArcTangent, IsTheExactAngleRoundedOverTheProgramsInputsAndEveryExponent) {
#if DEMO_QUAD_REFERENCE
    for (const std::vector<Pair>& pairs : inputSets()) {
        std::size_t wrong = 0;
        for (const Pair& p : pairs) {
            const double expected = exactAngleRounded(p.y, p.x);
            const bool fast = sameBits(numeric::atan2Double(p.y, p.x), expected);
            const bool accurate = sameBits(numeric::atan2DoubleAccurate(p.y, p.x), expected);
            if (!(fast && accurate) && ++wrong <= 5) {
                ADD_FAILURE() << std::hexfloat << "atan2(" << p.y << ", " << p.x << "): expected "
                              << expected << ", fast path " << numeric::atan2Double(p.y, p.x)
                              << ", accurate path " << numeric::atan2DoubleAccurate(p.y, p.x);
            }
        }
        EXPECT_EQ(wrong, 0u) << "of " << pairs.size();
    }
#else
    GTEST_SKIP() << "no quad-precision reference in this build";
#endif
}

TEST(ArcTangent, IsWithinAnUlpOfTheLibraryWhichItCorrectsWhereTheyDiffer) {
    for (const std::vector<Pair>& pairs : inputSets()) {
        std::size_t differ = 0;
        for (const Pair& p : pairs) {
            const double own = numeric::atan2Double(p.y, p.x);
            const double library = std::atan2(p.y, p.x);
            EXPECT_LE(ulpsApart(own, library), 1u) << std::hexfloat << p.y << ", " << p.x;
            if (!sameBits(own, library)) {
                ++differ;
#if DEMO_QUAD_REFERENCE
                EXPECT_TRUE(sameBits(own, exactAngleRounded(p.y, p.x)))
                    << std::hexfloat << p.y << ", " << p.x;
#endif
            }
        }
        std::cout << differ << " of " << pairs.size() << " differ from the library's\n";
    }
}

// The same bits on every platform.
TEST(ArcTangent, GivesTheseBitsEverywhere) {
    for (const numeric_test::ArcTangentBits& c : numeric_test::kArcTangentBits) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(numeric::atan2Double(c.y, c.x)), c.bits)
            << std::hexfloat << "atan2(" << c.y << ", " << c.x << ")";
        EXPECT_EQ(std::bit_cast<std::uint64_t>(numeric::atan2DoubleAccurate(c.y, c.x)), c.bits)
            << std::hexfloat << "accurate atan2(" << c.y << ", " << c.x << ")";
    }
}

// Annex F's zeros, infinities and NaN; and tiny angles that are the ratio y/x less a vanishing
// part of itself, which at an exact halfway point between two subnormals round down, not to
// even as the quotient does.
TEST(ArcTangent, KeepsAnnexFsSpecialValuesAndRoundsTinyAnglesDown) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kPi = 0x1.921fb54442d18p+1;
    constexpr double kHalfPi = 0x1.921fb54442d18p+0;
    constexpr double kQuarterPi = 0x1.921fb54442d18p-1;
    constexpr double kThreeQuarterPi = 0x1.2d97c7f3321d2p+1;
    constexpr double kLeast = std::numeric_limits<double>::denorm_min();
    struct Case {
        double y;
        double x;
        double expected;
    };
    const Case cases[] = {
        {0.0, 0.0, 0.0},
        {-0.0, 0.0, -0.0},
        {0.0, -0.0, kPi},
        {-0.0, -0.0, -kPi},
        {0.0, -3.0, kPi},
        {-0.0, -kLeast, -kPi},
        {0.0, 3.0, 0.0},
        {-0.0, kInf, -0.0},
        {2.0, 0.0, kHalfPi},
        {-2.0, -0.0, -kHalfPi},
        {kLeast, -0.0, kHalfPi},
        {5.0, -kInf, kPi},
        {-5.0, -kInf, -kPi},
        {5.0, kInf, 0.0},
        {-5.0, kInf, -0.0},
        {kInf, -7.0, kHalfPi},
        {-kInf, 0.0, -kHalfPi},
        {kInf, -kInf, kThreeQuarterPi},
        {-kInf, -kInf, -kThreeQuarterPi},
        {kInf, kInf, kQuarterPi},
        {-kInf, kInf, -kQuarterPi},
        {kNaN, 1.0, kNaN},
        {1.0, kNaN, kNaN},
        {kNaN, kInf, kNaN},
        {kInf, kNaN, kNaN},
        {3 * kLeast, 2.0, kLeast},  // 1.5 least subnormals, less a little
        {-3 * kLeast, 2.0, -kLeast},
        {kLeast, 2.0, 0.0},
        {5 * kLeast, 2.0, 2 * kLeast},
        {7 * kLeast, 2.0, 3 * kLeast},
        {0x1.fffffffffffffp-1022, 2.0, 0x0.fffffffffffffp-1022},
        {kLeast, 1.0, kLeast},
        {kLeast, 0x1.8p+0, kLeast},  // 0.67 of the least subnormal
        {kLeast, 3.0, 0.0},
        {0x1p-1000, 0x1p+100, 0.0},
        {0x1p-500, 0x1p+520, 0x1p-1020},
        {-0x1.8p-600, 0x1p+1000, -0.0},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(sameBits(numeric::atan2Double(c.y, c.x), c.expected))
            << std::hexfloat << "atan2(" << c.y << ", " << c.x
            << ") = " << numeric::atan2Double(c.y, c.x) << ", not " << c.expected;
    }
}

}  // namespace
