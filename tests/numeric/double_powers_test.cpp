// Our 2^x and log2(x) are correctly rounded: equal bit for bit to the quad-precision reference
// wherever the compiler has one, within an ulp of the platform's library (and, where they differ,
// the library is the one off), and equal to results written down here on every platform,
// including the web build.
#include "numeric/double_powers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "tests/numeric/near_halfway_inputs.h"
#include "tests/numeric/quad_reference.h"

namespace numeric {
namespace {

using numeric_test::sameBits;
using numeric_test::ulpsApart;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kSmallestSubnormal = std::numeric_limits<double>::denorm_min();
constexpr double kLargest = std::numeric_limits<double>::max();

struct Case {
    double x;
    double expected;
};

// A double with every exponent from -1074 to maxExponent equally likely, of either sign.
double anyExponent(std::mt19937_64& random, int maxExponent) {
    const double mantissa = std::uniform_real_distribution<double>(1.0, 2.0)(random);
    const int exponent = std::uniform_int_distribution<int>(-1074, maxExponent)(random);
    const double x = std::ldexp(mantissa, exponent);
    return random() & 1 ? -x : x;
}

// The arguments of 2^x: the cube roots' (log2 of their argument / 3), every size that keeps
// 2^x finite and not zero, and every exponent down to the smallest.
std::vector<double> exp2Inputs(std::size_t count) {
    std::mt19937_64 random(23);
    std::vector<double> inputs;
    for (std::size_t i = 0; i < count; ++i) {
        switch (i % 3) {
            case 0:
                inputs.push_back(std::uniform_real_distribution<double>(-40.0, 40.0)(random));
                break;
            case 1:
                inputs.push_back(std::uniform_real_distribution<double>(-1080.0, 1030.0)(random));
                break;
            default:
                inputs.push_back(anyExponent(random, 10));
        }
    }
    return inputs;
}

// The arguments of log2: the cube roots' (a cubic's terms, 2^-40 to 2^40), near 1, and every
// positive double, subnormals included.
std::vector<double> log2Inputs(std::size_t count) {
    std::mt19937_64 random(32);
    std::vector<double> inputs;
    for (std::size_t i = 0; i < count; ++i) {
        switch (i % 3) {
            case 0:
                inputs.push_back(
                    std::exp2(std::uniform_real_distribution<double>(-40.0, 40.0)(random)));
                break;
            case 1:
                inputs.push_back(1.0 + std::uniform_real_distribution<double>(-0.01, 0.01)(random));
                break;
            default:
                inputs.push_back(std::fabs(anyExponent(random, 1023)));
        }
    }
    return inputs;
}

constexpr std::size_t kRandomCount = 200000;

#if DEMO_QUAD_REFERENCE

using numeric_test::hardExp2Inputs;
using numeric_test::hardLog2Inputs;

double exp2Reference(double x) {
    return static_cast<double>(exp2q(static_cast<__float128>(x)));
}

double log2Reference(double x) {
    return static_cast<double>(log2q(static_cast<__float128>(x)));
}

std::vector<double> differFromReference(const std::vector<double>& inputs, double (*own)(double),
                                        double (*reference)(double)) {
    std::vector<double> differ;
    for (const double x : inputs) {
        if (!sameBits(own(x), reference(x))) {
            differ.push_back(x);
        }
    }
    return differ;
}

TEST(DoublePowers, AreCorrectlyRoundedOnRandomAndHardInputs) {
    const std::vector<double> exp2Random = exp2Inputs(kRandomCount);
    const std::vector<double> log2Random = log2Inputs(kRandomCount);
    const std::vector<double> exp2Hard = hardExp2Inputs();
    const std::vector<double> log2Hard = hardLog2Inputs();
    EXPECT_EQ(differFromReference(exp2Random, exp2Double, exp2Reference), std::vector<double>{});
    EXPECT_EQ(differFromReference(log2Random, log2Double, log2Reference), std::vector<double>{});
    EXPECT_EQ(differFromReference(exp2Hard, exp2Double, exp2Reference), std::vector<double>{});
    EXPECT_EQ(differFromReference(log2Hard, log2Double, log2Reference), std::vector<double>{});
}

// The quick first stage alone: it decides most calls, never wrongly, and leaves the inputs near a
// halfway point to the stages behind it.
TEST(DoublePowers, QuickStageDecidesMostAndOnlyRightly) {
    struct Stage {
        std::vector<double> random;
        std::vector<double> hard;
        std::optional<double> (*quick)(double);
        double (*reference)(double);
        std::size_t leastDeclined;
    };
    auto inRange = [](std::vector<double> inputs, bool (*accepts)(double)) {
        std::erase_if(inputs, [&](double x) { return !accepts(x); });
        return inputs;
    };
    auto exp2Accepts = [](double x) { return x >= -1022.0 && x < 1022.0; };
    auto log2Accepts = [](double x) { return x >= 0x1p-1022 && x < kInf; };
    // 2^x's hard inputs lie far nearer a halfway point than the stage's bound: it declines all.
    // So it does for log2 just beside 1, where its bound is wider than half an ulp of the result.
    const std::vector<double> exp2Hard = inRange(hardExp2Inputs(), exp2Accepts);
    std::vector<double> log2Hard;
    for (int k = 1; k <= 1000; ++k) {
        log2Hard.push_back(1.0 + std::ldexp(k, -52));
        log2Hard.push_back(1.0 - std::ldexp(k, -53));
    }
    const std::size_t log2BesideOne = log2Hard.size();
    for (const double x : inRange(hardLog2Inputs(), log2Accepts)) {
        log2Hard.push_back(x);
    }
    const Stage stages[] = {
        {inRange(exp2Inputs(kRandomCount), exp2Accepts), exp2Hard, double_powers_stages::exp2Quick,
         exp2Reference, exp2Hard.size()},
        {inRange(log2Inputs(kRandomCount), log2Accepts), log2Hard, double_powers_stages::log2Quick,
         log2Reference, log2BesideOne},
    };
    for (const Stage& stage : stages) {
        std::vector<double> wrong;
        std::size_t decided = 0;
        for (const double x : stage.random) {
            if (const std::optional<double> y = stage.quick(x)) {
                ++decided;
                if (!sameBits(*y, stage.reference(x))) {
                    wrong.push_back(x);
                }
            }
        }
        EXPECT_EQ(wrong, std::vector<double>{});
        EXPECT_GT(decided, stage.random.size() * 98 / 100);
        std::size_t declined = 0;
        for (const double x : stage.hard) {
            const std::optional<double> y = stage.quick(x);
            declined += !y;
            EXPECT_TRUE(!y || sameBits(*y, stage.reference(x))) << std::hexfloat << x;
        }
        EXPECT_GE(declined, stage.leastDeclined);
    }
}

#else

TEST(DoublePowers, AreCorrectlyRoundedOnRandomAndHardInputs) {
    GTEST_SKIP() << "no quad-precision reference in this build";
}

#endif

using Function = double (*)(double);

double libraryExp2(double x) {
    return std::exp2(x);
}

double libraryLog2(double x) {
    return std::log2(x);
}

// Where the library rounds the other way, the reference (if any) says the library is off.
void expectWithinAnUlpOfTheLibrary(const std::vector<double>& inputs, Function own,
                                   Function library, [[maybe_unused]] Function reference) {
    for (const double x : inputs) {
        const double ours = own(x);
        const double theirs = library(x);
        ASSERT_LE(ulpsApart(ours, theirs), 1u) << std::hexfloat << x;
#if DEMO_QUAD_REFERENCE
        if (!sameBits(ours, theirs)) {
            ASSERT_TRUE(sameBits(ours, reference(x))) << std::hexfloat << x;
        }
#endif
    }
}

TEST(DoublePowers, AreWithinAnUlpOfTheLibrarysAndRightWhereTheyDiffer) {
#if DEMO_QUAD_REFERENCE
    const Function exp2Check = exp2Reference;
    const Function log2Check = log2Reference;
#else
    const Function exp2Check = nullptr;
    const Function log2Check = nullptr;
#endif
    expectWithinAnUlpOfTheLibrary(exp2Inputs(kRandomCount), exp2Double, libraryExp2, exp2Check);
    expectWithinAnUlpOfTheLibrary(log2Inputs(kRandomCount), log2Double, libraryLog2, log2Check);
}

// The programs' typical arguments and the edges of both functions, with the correctly rounded
// results (from the quad-precision reference); the hard ones among them need the precise path.
TEST(DoublePowers, GiveTheseBitsOnEveryPlatform) {
    const Case exp2Cases[] = {
        {0x1p+0, 0x1p+1},
        {0x1p-1, 0x1.6a09e667f3bcdp+0},
        {0x1.5555555555555p-2, 0x1.428a2f98d728bp+0},
        {-0x1.5555555555555p-2, 0x1.965fea53d6e3dp-1},
        {0x1.5p+3, 0x1.6a09e667f3bcdp+10},
        {-0x1.3ee7b471b3a95p+3, 0x1.0624dd2f1a9fcp-10},
        {0x1.a934f0979a372p+1, 0x1.4000000000001p+3},
        {0x1p-30, 0x1.00000002c5c86p+0},
        {-0x1p-30, 0x1.fffffffa746f4p-1},
        {0x1.4f8b588e368f1p-17, 0x1.0000744a8c42dp+0},
        {-0x1.8ae147ae147aep+3, 0x1.94804b79e2607p-13},
        {0x1.907df3b645a1dp+6, 0x1.16c882264f697p+100},
        {-0x1.2cb3333333333p+8, 0x1.3b2c47bff8355p-301},
        {0x1.ffcp+9, 0x1.6a09e667f3bcdp+1023},
        {-0x1.ff4p+9, 0x0.b504f333f9de6p-1022},
        {-0x1.0c9p+10, 0x0.0000000000001p-1022},
        {0x1.164b2aa056d2p-38, 0x1.000000000303ap+0},
        {-0x1.32196c80d73e2p-40, 0x1.fffffffffe57bp-1},
        {0x1.55fd70a3d70a4p+8, 0x1.fc769e9b9c396p+341},
        {-0x1.658p+8, 0x1.6a09e667f3bcdp-358},
    };
    const Case log2Cases[] = {
        {0x1.0624dd2f1a9fcp-10, -0x1.3ee7b471b3a95p+3},
        {0x1.f4p+9, 0x1.3ee7b471b3a95p+3},
        {0x1.d99999999999ap+1, 0x1.e334db2c356bp+0},
        {0x1.8p-1, -0x1.a8ff971810a5ep-2},
        {0x1.000001ad7f29bp+0, 0x1.35d0fea5fccb7p-23},
        {0x1.fffeb074a771dp-1, -0x1.e4172e152f604p-17},
        {0x1.56e1fc2f8f359p-997, -0x1.f24a09f1a8b89p+9},
        {0x1.7e43c8800759cp+996, 0x1.f24a09f1a8b89p+9},
        {0x1p-1022, -0x1.ffp+9},
        {0x0.0000000000001p-1022, -0x1.0c8p+10},
        {0x0.012688b70e62bp-1022, -0x1.01730dabca5f6p+10},
        {0x1.e240c9fbe76c9p+16, 0x1.0e9e4bf2a1cb2p+4},
        {0x1.4p+1, 0x1.5269e12f346e3p+0},
        {0x1.00000001766dfp+700, 0x1.5e000000010e2p+9},
        {0x1.ffffffff54e12p-601, -0x1.2c000000003dbp+9},
        {0x1.fffffffffffffp+1023, 0x1p+10},
        {0x1.0000000000001p+0, 0x1.71547652b82fdp-52},
        {0x1.fffffffffffffp-1, -0x1.71547652b82fep-53},
        {0x1.930be0ded288dp-7, -0x1.9617b8d3186bbp+2},
        {0x1.0c6f7a0b5ed8dp-21, -0x1.4ee7b471b3a95p+4},
    };
    for (const Case& c : exp2Cases) {
        EXPECT_TRUE(sameBits(exp2Double(c.x), c.expected))
            << std::hexfloat << c.x << " gave " << exp2Double(c.x);
    }
    for (const Case& c : log2Cases) {
        EXPECT_TRUE(sameBits(log2Double(c.x), c.expected))
            << std::hexfloat << c.x << " gave " << log2Double(c.x);
    }
}

// C's Annex F: exact powers, signed zeros, infinities, NaN, and the overflow and underflow
// edges (2^-1075 is halfway between 0 and the smallest subnormal, and goes to the even 0).
TEST(DoublePowers, TreatSpecialValuesAsAnnexFSays) {
    const Case exp2Cases[] = {
        {0.0, 1.0},
        {-0.0, 1.0},
        {kSmallestSubnormal, 1.0},
        {-kSmallestSubnormal, 1.0},
        {kInf, kInf},
        {-kInf, 0.0},
        {kNaN, kNaN},
        {-3.0, 0.125},
        {52.0, 0x1p52},
        {1023.0, 0x1p1023},
        {1024.0, kInf},
        {kLargest, kInf},
        {-1022.0, 0x1p-1022},
        {-1074.0, kSmallestSubnormal},
        {std::nextafter(-1075.0, 0.0), kSmallestSubnormal},
        {-1075.0, 0.0},
        {-kLargest, 0.0},
    };
    const Case log2Cases[] = {
        {1.0, 0.0},
        {0.0, -kInf},
        {-0.0, -kInf},
        {-1.0, kNaN},
        {-kSmallestSubnormal, kNaN},
        {-kInf, kNaN},
        {kInf, kInf},
        {kNaN, kNaN},
        {0.5, -1.0},
        {0x1p1023, 1023.0},
        {0x1p-1022, -1022.0},
        {0x1p-1060, -1060.0},
        {kSmallestSubnormal, -1074.0},
    };
    for (const Case& c : exp2Cases) {
        EXPECT_TRUE(sameBits(exp2Double(c.x), c.expected)) << c.x;
    }
    for (const Case& c : log2Cases) {
        EXPECT_TRUE(sameBits(log2Double(c.x), c.expected)) << c.x;
    }
}

}  // namespace
}  // namespace numeric
