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

namespace {

using numeric_test::sameBits;
using numeric_test::ulpsApart;

constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr double kLargest = std::numeric_limits<double>::max();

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
    const double nearest = 0x1.6ac5b262ca1ffp+849;
    const double hard[] = {nearest,
                           std::nextafter(nearest, 0.0),
                           std::nextafter(nearest, kLargest),
                           0x1.001000002ef9bp-8,
                           0x1.0010001ee7121p-12,
                           0x1.0010699d46bf2p-17,
                           0x1.003a9d3e03ca9p-20,
                           0x1.184a0aa58192p-24,
                           0x1.001000000939ap-8,
                           0x1.00100006aceacp-12,
                           0x1.00102f7d06736p-17,
                           0x1.001bfe782ae4dp-20,
                           0x1.0bbb307acafdcp-24};
    for (const double x : hard) {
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

// The bits every platform must give (from the quad reference): the programs' typical angles,
// multiples of pi/2, both sides of the quick reduction's limit 2^19, large and the largest
// arguments, and both sides of the small arguments where sin x = x and cos x = 1.
TEST(SineCosine, GiveTheWrittenBitsOnEveryPlatform) {
    struct Golden {
        double x;
        std::uint64_t sine;
        std::uint64_t cosine;
    };
    constexpr Golden kGolden[] = {
        {0x1.999999999999ap-4, 0x3fb98eaecb8bcb2c, 0x3fefd712f9a817c1},
        {0x1p-1, 0x3fdeaee8744b05f0, 0x3fec1528065b7d50},
        {0x1p+0, 0x3feaed548f090cee, 0x3fe14a280fb5068c},
        {0x1.0c152382d7366p+0, 0x3febb67ae8584cab, 0x3fdffffffffffffe},
        {0x1.0c152382d7365p+1, 0x3febb67ae8584cab, 0xbfdffffffffffffc},
        {-0x1.0c152382d7366p+0, 0xbfebb67ae8584cab, 0x3fdffffffffffffe},
        {0x1.921fb54442d18p-1, 0x3fe6a09e667f3bcc, 0x3fe6a09e667f3bcd},
        {0x1.921fb54442d18p+0, 0x3ff0000000000000, 0x3c91a62633145c07},
        {0x1.921fb54442d18p+1, 0x3ca1a62633145c07, 0xbff0000000000000},
        {0x1.8p+0, 0x3fefeb7a9b2c6d8b, 0x3fb21bd54fc5f9a7},
        {0x1.4p+3, 0xbfe1689ef5f34f52, 0xbfead9ac890c6b1f},
        {0x1.9p+6, 0xbfe03425b78c4db8, 0x3feb981dbf665fdf},
        {0x1.0ep+10, 0xbfe4ce985cdd25e0, 0x3fe84fd858fd9a68},
        {0x1.c208p+11, 0xbf8f16eaee90f470, 0x3fefff0e58b2ce60},
        {0x1.81cd6c8b43958p+13, 0xbfe687d5890974a5, 0x3fe6b94c3bbe24b8},
        {0x1.194p+15, 0xbfde1b97226eab2b, 0xbfec3ce8ba5236a2},
        {-0x1.dp+2, 0xbfea56adb62a27b9, 0x3fe22c6f50dc3fbe},
        {0x1.fffffffffffffp+18, 0x3fc57481ec7171ca, 0x3fef8c1986cbbf43},
        {0x1p+19, 0x3fc57481ec90fde3, 0x3fef8c1986ca67fa},
        {0x1.0f0cf064dd592p+73, 0xbfeb453ab76bf397, 0x3fe0be2cef01c8f4},
        {0x1.6ac5b262ca1ffp+849, 0x3ff0000000000000, 0xbc214ae72e6ba22f},
        {0x1.fffffffffffffp+1023, 0x3f7452fc98b34e97, 0xbfefffe62ecfab75},
        {-0x1.fffffffffffffp+1023, 0xbf7452fc98b34e97, 0xbfefffe62ecfab75},
        {0x1p-26, 0x3e50000000000000, 0x3fefffffffffffff},
        {0x1.fffffffffffffp-27, 0x3e4fffffffffffff, 0x3fefffffffffffff},
        {0x1p-27, 0x3e40000000000000, 0x3ff0000000000000},
        {0x1.fffffffffffffp-28, 0x3e3fffffffffffff, 0x3ff0000000000000},
        {0x1.4f8b588e368f1p-17, 0x3ee4f8b588e1e8a2, 0x3feffffffff920c8},
    };
    for (const Golden& golden : kGolden) {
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
