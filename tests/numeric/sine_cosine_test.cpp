// sinDouble and cosDouble round the exact value correctly: checked against the quad-precision
// reference where the compiler has one, against the platform's library (at most one ulp away,
// and where it differs the library misrounded), and by written bits that every build, the web's
// included, must give.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "numeric/sine_cosine.h"
#include "tests/numeric/quad_reference.h"
#include "tests/numeric/sine_cosine_cases.h"

namespace {

using numeric_test::sameBits;
using numeric_test::ulpsApart;

constexpr double kPi = 0x1.921fb54442d18p+1;

// Uniform doubles of [lo, hi), or (lo > hi) any finite double of any exponent and sign, the
// same sequence on every platform.
class Inputs {
  public:
    Inputs(double lo, double hi, std::uint64_t seed) : lo_(lo), hi_(hi), random_(seed) {}
    double next() {
        const std::uint64_t bits = random_();
        if (lo_ > hi_) {
            const double x = std::bit_cast<double>(bits);
            return std::isfinite(x) ? x : std::bit_cast<double>(bits >> 12);
        }
        return lo_ + (hi_ - lo_) * std::ldexp(static_cast<double>(bits >> 11), -53);
    }

  private:
    double lo_;
    double hi_;
    std::mt19937_64 random_;
};

struct Range {
    const char* name;
    double lo;
    double hi;
};
// The quartic solver's cos(phi), cos(phi +- pi/3) for phi in [0, pi/3]; the camera's sin s,
// cos s and sin 0.3 s over ten hours of seconds; then every exponent.
constexpr Range kRanges[] = {
    {"quartic", -kPi / 3, 2 * kPi / 3}, {"camera", 0.0, 36000.0}, {"every exponent", 1.0, 0.0}};

#if DEMO_QUAD_REFERENCE
double quadSine(double x) {
    return static_cast<double>(sinq(x));
}
double quadCosine(double x) {
    return static_cast<double>(cosq(x));
}
#endif

// Both functions at x against the reference, the first few misses reported.
void expectCorrectlyRounded(double x, int& misses) {
#if DEMO_QUAD_REFERENCE
    const bool sineOk = sameBits(numeric::sinDouble(x), quadSine(x));
    const bool cosineOk = sameBits(numeric::cosDouble(x), quadCosine(x));
    if ((!sineOk || !cosineOk) && ++misses <= 5) {
        ADD_FAILURE() << std::hexfloat << "x = " << x << (sineOk ? "" : " sin")
                      << (cosineOk ? "" : " cos");
    }
#else
    (void)x;
    (void)misses;
#endif
}

TEST(SineCosine, AreCorrectlyRoundedOverTheProgramsRangesAndEveryExponent) {
    if (!DEMO_QUAD_REFERENCE) {
        GTEST_SKIP() << "no quad-precision reference on this compiler";
    }
    int misses = 0;
    for (const Range& range : kRanges) {
        Inputs inputs(range.lo, range.hi, 23);
        for (int i = 0; i < 60000; ++i) {
            expectCorrectlyRounded(inputs.next(), misses);
        }
    }
    EXPECT_EQ(misses, 0);
}

// Where the quick approximation cannot decide: x within a few ulps of a multiple of pi/2 (the
// nearest of all, at 2^849, among them), where the reduction cancels most bits; and results
// within 1e-6 to 1e-15 ulp of a halfway point between two doubles, built by
// tools/numeric/sine_cosine_tables.py --hard.
TEST(SineCosine, AreCorrectlyRoundedWhereItIsHardest) {
    if (!DEMO_QUAD_REFERENCE) {
        GTEST_SKIP() << "no quad-precision reference on this compiler";
    }
    int misses = 0;
#if DEMO_QUAD_REFERENCE
    const __float128 halfPi = 2 * atanq(1);
    std::mt19937_64 random(7);
    for (int i = 0; i < 3000; ++i) {
        const int bits = 1 + i % 60;  // k of 1 to 60 bits
        const std::uint64_t k = (random() >> (64 - bits)) | (std::uint64_t{1} << (bits - 1));
        const double multiple = static_cast<double>(static_cast<__float128>(k) * halfPi);
        for (int step = -2; step <= 2; ++step) {
            const double x = std::bit_cast<double>(std::bit_cast<std::uint64_t>(multiple) + step);
            expectCorrectlyRounded(x, misses);
            expectCorrectlyRounded(-x, misses);
        }
    }
#endif
    for (const double x : numeric_test::kSineCosineHardest) {
        expectCorrectlyRounded(x, misses);
        expectCorrectlyRounded(-x, misses);
    }
    EXPECT_EQ(misses, 0);
}

TEST(SineCosine, DifferFromThePlatformsLibraryOnlyWhereItMisroundsByAnUlp) {
    for (const Range& range : kRanges) {
        Inputs inputs(range.lo, range.hi, 5);
        for (int i = 0; i < 100000; ++i) {
            const double x = inputs.next();
            const double ours[] = {numeric::sinDouble(x), numeric::cosDouble(x)};
            const double library[] = {std::sin(x), std::cos(x)};
            for (int f = 0; f < 2; ++f) {
                ASSERT_LE(ulpsApart(ours[f], library[f]), 1u)
                    << std::hexfloat << range.name << " x = " << x;
#if DEMO_QUAD_REFERENCE
                if (!sameBits(ours[f], library[f])) {
                    ASSERT_TRUE(sameBits(ours[f], f == 0 ? quadSine(x) : quadCosine(x)))
                        << std::hexfloat << "x = " << x;
                }
#endif
            }
        }
    }
}

// The bits every platform must give.
TEST(SineCosine, GiveTheWrittenBitsOnEveryPlatform) {
    for (const numeric_test::SineCosineBits& golden : numeric_test::kSineCosineBits) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(numeric::sinDouble(golden.x)), golden.sine)
            << std::hexfloat << golden.x;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(numeric::cosDouble(golden.x)), golden.cosine)
            << std::hexfloat << golden.x;
    }
}

// C's Annex F: sin keeps the sign of zero, cos(+-0) = 1, both give NaN for infinities and NaN;
// subnormal arguments give themselves (sin) and 1 (cos).
TEST(SineCosine, TreatZerosInfinitiesNaNAndSubnormalsAsAnnexFSays) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kSmallest = std::numeric_limits<double>::denorm_min();
    constexpr double kSmallestNormal = std::numeric_limits<double>::min();
    const double itself[] = {0.0,
                             -0.0,
                             kSmallest,
                             -kSmallest,
                             0x1.23456789abcdp-1030,
                             kSmallestNormal,
                             -kSmallestNormal};
    for (const double x : itself) {
        EXPECT_TRUE(sameBits(numeric::sinDouble(x), x)) << x;
        EXPECT_TRUE(sameBits(numeric::cosDouble(x), 1.0)) << x;
    }
    const double notNumbers[] = {kInf, -kInf, std::numeric_limits<double>::quiet_NaN(),
                                 -std::numeric_limits<double>::quiet_NaN()};
    for (const double x : notNumbers) {
        EXPECT_TRUE(std::isnan(numeric::sinDouble(x))) << x;
        EXPECT_TRUE(std::isnan(numeric::cosDouble(x))) << x;
    }
}

}  // namespace
