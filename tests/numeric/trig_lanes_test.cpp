// atan2DoubleLanes and cosDoubleLanes give the scalar functions' bits on every lane: over large
// seeded samples of the torus cubic's ranges and wider ones, and over the special values, each
// mixed into groups with ordinary values.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "numeric/arc_tangent.h"
#include "numeric/sine_cosine.h"
#include "numeric/trig_lanes.h"
#include "tests/numeric/quad_reference.h"

namespace {

using numeric_test::sameBits;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kLeast = std::numeric_limits<double>::denorm_min();
constexpr double kLargest = std::numeric_limits<double>::max();
constexpr double kPi = 0x1.921fb54442d18p+1;

const double kSpecials[] = {0.0,    -0.0,    kInf,      -kInf,     kNaN,     -kNaN,
                            kLeast, -kLeast, 0x1p-1022, 0x1p-1030, kLargest, -kLargest,
                            0x1p19, -0x1p19, 0x1p-27,   0x1p-28,   1e300,    -1e-300};

// Lane by lane against the scalar function; the first few misses reported.
void expectLanesMatch(const std::vector<double>& ys, const std::vector<double>& xs, int& misses) {
    for (std::size_t at = 0; at + 4 <= xs.size(); at += 4) {
        double arcs[4];
        double cosines[4];
        numeric::atan2DoubleLanes(&ys[at], &xs[at], arcs);
        numeric::cosDoubleLanes(&xs[at], cosines);
        for (std::size_t i = 0; i < 4; ++i) {
            const double y = ys[at + i];
            const double x = xs[at + i];
            const bool arcOk = sameBits(arcs[i], numeric::atan2Double(y, x));
            const bool cosineOk = sameBits(cosines[i], numeric::cosDouble(x));
            if ((!arcOk || !cosineOk) && ++misses <= 5) {
                ADD_FAILURE() << std::hexfloat << "y = " << y << ", x = " << x
                              << (arcOk ? "" : " atan2") << (cosineOk ? "" : " cos");
            }
        }
    }
}

// x uniform on [lo, hi), or (lo > hi) any finite double; y the cubic's sqrt(1 - x^2) where
// arcCosine, else of either sign and any exponent in [-40, 40).
struct Sample {
    const char* name;
    double lo;
    double hi;
    bool arcCosine;
};

constexpr Sample kSamples[] = {{"cubic", -1.0, 1.0, true},
                               {"cubic cosine", 0.0, 2 * kPi / 3, false},
                               {"quick reduction", -0x1p19, 0x1p19, false},
                               {"near the limit", 0x1p19 - 8, 0x1p19 + 8, false},
                               {"every exponent", 1.0, 0.0, false}};

TEST(TrigLanes, GiveTheScalarBitsOverLargeSamples) {
    int misses = 0;
    for (const Sample& sample : kSamples) {
        std::mt19937_64 random(41);
        std::uniform_int_distribution<int> exponent(-40, 39);
        std::uniform_real_distribution<double> signedUnit(-1.0, 1.0);
        std::vector<double> ys;
        std::vector<double> xs;
        for (int i = 0; i < 200000; ++i) {
            const std::uint64_t bits = random();
            double x = std::bit_cast<double>(bits);
            if (sample.lo > sample.hi) {
                x = std::isfinite(x) ? x : std::bit_cast<double>(bits >> 12);
            } else {
                x = sample.lo + (sample.hi - sample.lo) * std::ldexp(double(bits >> 11), -53);
            }
            xs.push_back(x);
            ys.push_back(sample.arcCosine ? std::sqrt(1.0 - x * x)
                                          : std::ldexp(signedUnit(random), exponent(random)));
        }
        expectLanesMatch(ys, xs, misses);
    }
    EXPECT_EQ(misses, 0);
}

// Every special value on each lane and against each, beside ordinary values.
TEST(TrigLanes, GiveTheScalarBitsForSpecialValues) {
    std::vector<double> ys;
    std::vector<double> xs;
    for (const double a : kSpecials) {
        for (const double b : kSpecials) {
            for (int lane = 0; lane < 4; ++lane) {
                for (int i = 0; i < 4; ++i) {
                    ys.push_back(i == lane ? a : 0.5 + i);
                    xs.push_back(i == lane ? b : 0.25 * i - 0.3);
                }
            }
        }
    }
    int misses = 0;
    expectLanesMatch(ys, xs, misses);
    EXPECT_EQ(misses, 0);
}

}  // namespace
