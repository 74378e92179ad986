// atan2DoubleLanes and cosDoubleLanes give the scalar functions' bits on every lane: over large
// seeded samples of the torus cubic's ranges and wider ones, the special values beside ordinary
// ones, and the scalar tests' written and hardest cases. Their quick stage on lanes decides
// nearly every lane of the cubic's ranges, each as the scalar function rounds it, and declines
// the hardest cases.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "numeric/arc_tangent.h"
#include "numeric/cpu_features.h"
#include "numeric/sine_cosine.h"
#include "numeric/trig_lanes.h"
#include "tests/numeric/arc_tangent_bits.h"
#include "tests/numeric/quad_reference.h"
#include "tests/numeric/sine_cosine_cases.h"

namespace {

using numeric_test::sameBits;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kLeast = std::numeric_limits<double>::denorm_min();
constexpr double kLargest = std::numeric_limits<double>::max();
constexpr double kPi = 0x1.921fb54442d18p+1;

// How many lanes the quick stages decided, of how many.
struct Decided {
    int arcTangents = 0;
    int cosines = 0;
    int lanes = 0;
};

// Groups of four through the lanes, each lane against the scalar function (and its quick stage's
// lanes where it decides), the first few misses reported. A trailing part group is left out.
Decided expectLanesMatch(const std::vector<double>& ys, const std::vector<double>& xs) {
    Decided decided;
    int misses = 0;
    for (std::size_t at = 0; at + 4 <= xs.size(); at += 4) {
        double arcs[4];
        double cosines[4];
        double quickArcs[4];
        double quickCosines[4];
        numeric::atan2DoubleLanes(&ys[at], &xs[at], arcs);
        numeric::cosDoubleLanes(&xs[at], cosines);
        const int arcsDecided = numeric::atan2DoubleQuickLanes(&ys[at], &xs[at], quickArcs);
        const int cosinesDecided = numeric::cosDoubleQuickLanes(&xs[at], quickCosines);
        // The same with the results written over the arguments x.
        double arcsInPlace[4] = {xs[at], xs[at + 1], xs[at + 2], xs[at + 3]};
        double cosinesInPlace[4] = {xs[at], xs[at + 1], xs[at + 2], xs[at + 3]};
        numeric::atan2DoubleLanes(&ys[at], arcsInPlace, arcsInPlace);
        numeric::cosDoubleLanes(cosinesInPlace, cosinesInPlace);
        for (int i = 0; i < 4; ++i) {
            const double y = ys[at + i];
            const double x = xs[at + i];
            const double arc = numeric::atan2Double(y, x);
            const double cosine = numeric::cosDouble(x);
            const bool arcDecided = (arcsDecided >> i & 1) != 0;
            const bool cosineDecided = (cosinesDecided >> i & 1) != 0;
            const bool arcOk = sameBits(arcs[i], arc) && sameBits(arcsInPlace[i], arc) &&
                               (!arcDecided || sameBits(quickArcs[i], arc));
            const bool cosineOk = sameBits(cosines[i], cosine) &&
                                  sameBits(cosinesInPlace[i], cosine) &&
                                  (!cosineDecided || sameBits(quickCosines[i], cosine));
            if ((!arcOk || !cosineOk) && ++misses <= 5) {
                ADD_FAILURE() << std::hexfloat << "y = " << y << ", x = " << x
                              << (arcOk ? "" : " atan2") << (cosineOk ? "" : " cos");
            }
            decided.arcTangents += arcDecided;
            decided.cosines += cosineDecided;
            ++decided.lanes;
        }
    }
    EXPECT_EQ(misses, 0);
    return decided;
}

// x uniform on [lo, hi), any finite double, or a subnormal or smallest normal one; y the
// cubic's sqrt(1 - x^2), its x every other time within 2^-k of +-1 for every k, where arcCosine,
// else of either sign and any exponent in [-40, 40), times x where x's exponent is random too (so
// that sides of every exponent meet). Where the processor has AVX2, the quick stages decide at
// least these shares of the lanes.
enum class Spread { kUniform, kAnyFinite, kTiny };

struct Sample {
    const char* name;
    Spread spread;
    double lo;
    double hi;
    bool arcCosine;
    double arcTangentsDecided;
    double cosinesDecided;
};

constexpr Sample kSamples[] = {
    {"cubic arc cosines", Spread::kUniform, -1.0, 1.0, true, 0.99, 0.99},
    {"cubic cosines", Spread::kUniform, -kPi / 3, 2 * kPi / 3, false, 0.99, 0.99},
    {"quick reduction", Spread::kUniform, -0x1p19, 0x1p19, false, 0.99, 0.99},
    {"near the limit", Spread::kUniform, 0x1p19 - 8, 0x1p19 + 8, false, 0.99, 0.45},
    {"every exponent", Spread::kAnyFinite, 0.0, 0.0, false, 0.99, 0.0},
    {"tiny", Spread::kTiny, 0.0, 0.0, false, 0.9, 0.0}};

TEST(TrigLanes, GiveTheScalarBitsOverLargeSamples) {
    for (const Sample& sample : kSamples) {
        SCOPED_TRACE(sample.name);
        std::mt19937_64 random(41);
        std::uniform_int_distribution<int> exponent(-40, 39);
        std::uniform_real_distribution<double> signedUnit(-1.0, 1.0);
        std::uniform_real_distribution<double> mantissa(1.0, 2.0);
        std::vector<double> ys;
        std::vector<double> xs;
        for (int i = 0; i < 200000; ++i) {
            const std::uint64_t bits = random();
            double x = std::bit_cast<double>(bits);
            switch (sample.spread) {
                case Spread::kUniform:
                    x = sample.lo + (sample.hi - sample.lo) * std::ldexp(double(bits >> 11), -53);
                    break;
                case Spread::kAnyFinite:
                    x = std::isfinite(x) ? x : std::bit_cast<double>(bits >> 12);
                    break;
                case Spread::kTiny:
                    x = std::bit_cast<double>(bits >> (11 + i % 2));
                    break;
            }
            if (sample.arcCosine && i % 2 == 1) {
                x = std::copysign(1.0 - std::ldexp(mantissa(random), -1 - i / 2 % 53), x);
            }
            xs.push_back(x);
            const double y = std::ldexp(signedUnit(random), exponent(random));
            ys.push_back(sample.arcCosine                    ? std::sqrt(1.0 - x * x)
                         : sample.spread == Spread::kUniform ? y
                                                             : y * x);
        }
        const Decided decided = expectLanesMatch(ys, xs);
        if (numeric::hasAvx2()) {
            EXPECT_GE(decided.arcTangents, decided.lanes * sample.arcTangentsDecided);
            EXPECT_GE(decided.cosines, decided.lanes * sample.cosinesDecided);
        }
    }
}

// Every special value on each lane and against each, beside ordinary values.
TEST(TrigLanes, GiveTheScalarBitsForSpecialValues) {
    const double specials[] = {0.0,      -0.0,    kInf,      -kInf,     kNaN,     -kNaN,
                               kLeast,   -kLeast, 0x1p-1022, 0x1p-1030, kLargest, -kLargest,
                               0x1p19,   -0x1p19, 0x1p-27,   0x1p-28,   0x1p-500, 0x1p500,
                               0x1p-501, 0x1p501, 1e300,     -1e-300};
    std::vector<double> ys;
    std::vector<double> xs;
    for (const double a : specials) {
        for (const double b : specials) {
            for (int lane = 0; lane < 4; ++lane) {
                for (int i = 0; i < 4; ++i) {
                    ys.push_back(i == lane ? a : 0.5 + i);
                    xs.push_back(i == lane ? b : 0.25 * i - 0.3);
                }
            }
        }
    }
    expectLanesMatch(ys, xs);
}

// The scalar tests' cases, each on every lane beside ordinary values: the quick stages decline
// the hardest (nearest a halfway point), which the scalar functions then complete.
TEST(TrigLanes, GiveTheScalarBitsForTheWrittenAndHardestCases) {
    std::vector<double> ys;
    std::vector<double> xs;
    const auto onEveryLane = [&](double y, double x) {
        for (int lane = 0; lane < 4; ++lane) {
            for (int i = 0; i < 4; ++i) {
                ys.push_back(i == lane ? y : 0.5);
                xs.push_back(i == lane ? x : 0.5);
            }
        }
    };
    for (const numeric_test::ArcTangentBits& c : numeric_test::kArcTangentBits) {
        onEveryLane(c.y, c.x);
    }
    for (const numeric_test::SineCosineBits& c : numeric_test::kSineCosineBits) {
        onEveryLane(1.0, c.x);
        onEveryLane(1.0, -c.x);
    }
    for (const double x : numeric_test::kSineCosineHardest) {
        onEveryLane(1.0, x);
        onEveryLane(1.0, -x);
    }
    const Decided decided = expectLanesMatch(ys, xs);
    EXPECT_LT(decided.arcTangents, decided.lanes);
    EXPECT_LT(decided.cosines, decided.lanes);
}

}  // namespace
