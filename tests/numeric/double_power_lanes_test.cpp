// exp2DoubleLanes and log2DoubleLanes give the scalar functions' bits on every lane: over large
// seeded samples of the cube roots' ranges and of every exponent, over the inputs the quick stage
// must decline, and over the special values, each mixed into groups with ordinary values.
#include "numeric/double_power_lanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "numeric/cpu_features.h"
#include "numeric/double_powers.h"
#include "numeric/double_powers_tables.h"
#include "tests/numeric/near_halfway_inputs.h"
#include "tests/numeric/quad_reference.h"

namespace {

using numeric_test::sameBits;
using Limits = std::numeric_limits<double>;

double below(double x) {
    return std::nextafter(x, -Limits::infinity());
}

double above(double x) {
    return std::nextafter(x, Limits::infinity());
}

// The special values, the edges of both functions' branches with their neighbours, exp2's ties
// between multiples of 1/256, and the edge of log2's first interval (the table's offset) and
// its neighbour.
const double kSpecials[] = {0.0,
                            -0.0,
                            Limits::infinity(),
                            -Limits::infinity(),
                            Limits::quiet_NaN(),
                            -Limits::quiet_NaN(),
                            Limits::denorm_min(),
                            -Limits::denorm_min(),
                            Limits::min(),
                            below(Limits::min()),
                            0x1p-1030,
                            Limits::max(),
                            -Limits::max(),
                            0x1p-60,
                            -0x1p-60,
                            below(0x1p-60),
                            1.0,
                            below(1.0),
                            above(1.0),
                            -1.0,
                            1022.0,
                            above(1022.0),
                            -1022.0,
                            below(-1022.0),
                            1024.0,
                            -1074.0,
                            -1075.0,
                            0x1.62p-8,
                            0x1p-9,
                            -0x1.8p-8,
                            0x1.0004p5,
                            std::bit_cast<double>(numeric::double_powers::kLog2Offset),
                            below(std::bit_cast<double>(numeric::double_powers::kLog2Offset))};

struct Power {
    const char* name;
    void (*lanes)(const double*, double*);
    double (*scalar)(double);
};

constexpr Power kPowers[] = {{"exp2", numeric::exp2DoubleLanes, numeric::exp2Double},
                             {"log2", numeric::log2DoubleLanes, numeric::log2Double}};

// Lane by lane against the scalar function, into another array and in place; the first few
// misses reported.
void expectLanesMatch(const Power& power, const std::vector<double>& xs, int& misses) {
    for (std::size_t at = 0; at + 4 <= xs.size(); at += 4) {
        double out[4];
        double inPlace[4];
        power.lanes(&xs[at], out);
        std::copy_n(&xs[at], 4, inPlace);
        power.lanes(inPlace, inPlace);
        for (std::size_t i = 0; i < 4; ++i) {
            const double x = xs[at + i];
            const double expected = power.scalar(x);
            if ((!sameBits(out[i], expected) || !sameBits(inPlace[i], expected)) && ++misses <= 5) {
                ADD_FAILURE() << power.name << std::hexfloat << " of " << x << " gave " << out[i]
                              << ", in place " << inPlace[i];
            }
        }
    }
}

// 2^e with e uniform on [lo, hi), as the cubic's terms reach log2; a third of e for exp2.
std::vector<double> powerSample(double lo, double hi, double scale, bool exponentOnly) {
    std::mt19937_64 random(43);
    std::uniform_real_distribution<double> e(lo, hi);
    std::vector<double> xs(200000);
    for (double& x : xs) {
        x = exponentOnly ? e(random) * scale : std::exp2(e(random));
    }
    return xs;
}

// Any double at all, every exponent and sign, NaN and infinities among them.
std::vector<double> anyBits() {
    std::mt19937_64 random(47);
    std::vector<double> xs(200000);
    for (double& x : xs) {
        x = std::bit_cast<double>(random());
    }
    return xs;
}

// log2 just beside 1, where the quick stage's bound is wider than half an ulp of the result.
std::vector<double> besideOne() {
    std::vector<double> xs;
    double up = 1.0;
    double down = 1.0;
    for (int k = 0; k < 2000; ++k) {
        xs.push_back(up = above(up));
        xs.push_back(down = below(down));
    }
    return xs;
}

// For exp2 and log2 in turn: the cube roots' arguments, wider ranges, any bits, and the inputs
// near a halfway point.
std::vector<std::vector<double>> samples(int power) {
    std::vector<std::vector<double>> all[] = {
        {powerSample(-40.0, 40.0, 1.0 / 3, true), powerSample(-1080.0, 1030.0, 1.0, true),
         anyBits()},
        {powerSample(-40.0, 40.0, 1.0, false), powerSample(-0.015, 0.015, 1.0, false), anyBits(),
         besideOne()},
    };
#if DEMO_QUAD_REFERENCE
    all[0].push_back(numeric_test::hardExp2Inputs());
    all[1].push_back(numeric_test::hardLog2Inputs());
#endif
    return all[power];
}

TEST(DoublePowerLanes, GiveTheScalarBitsOverLargeSamples) {
    int misses = 0;
    for (int p = 0; p < 2; ++p) {
        for (const std::vector<double>& xs : samples(p)) {
            expectLanesMatch(kPowers[p], xs, misses);
        }
    }
    EXPECT_EQ(misses, 0);
}

// Every special value on each lane, beside ordinary values.
TEST(DoublePowerLanes, GiveTheScalarBitsForSpecialValues) {
    std::vector<double> xs;
    for (const double special : kSpecials) {
        for (int lane = 0; lane < 4; ++lane) {
            for (int i = 0; i < 4; ++i) {
                xs.push_back(i == lane ? special : 0.75 + 1.5 * i);
            }
        }
    }
    int misses = 0;
    for (const Power& power : kPowers) {
        expectLanesMatch(power, xs, misses);
    }
    EXPECT_EQ(misses, 0);
}

#if defined(__x86_64__)

// The quick stage on lanes and the scalar one decide the same lanes, with the same value, over
// the same samples: every lane on the scalar function's first path that the scalar stage decides,
// and no other. It decides most of the cube roots' arguments, and declines some, so that both
// ends of the lanes' work are taken.
TEST(DoublePowerLanes, QuickStageDecidesTheLanesTheScalarOneDecides) {
    if (!numeric::hasAvx2()) {
        GTEST_SKIP() << "no AVX2 on this processor";
    }
    struct Stage {
        unsigned (*lanes)(const double*, double*);
        std::optional<double> (*quick)(double);
        bool (*onFirstPath)(double);
    };
    const Stage stages[] = {
        {numeric::double_power_lanes_stages::exp2QuickLanes,
         numeric::double_powers_stages::exp2Quick,
         [](double x) { return std::fabs(x) >= 0x1p-60 && std::fabs(x) <= 1022.0; }},
        {numeric::double_power_lanes_stages::log2QuickLanes,
         numeric::double_powers_stages::log2Quick,
         [](double x) { return x >= Limits::min() && x < Limits::infinity(); }},
    };
    int misses = 0;
    for (int p = 0; p < 2; ++p) {
        const Stage& stage = stages[p];
        const std::vector<std::vector<double>> all = samples(p);
        for (std::size_t s = 0; s < all.size(); ++s) {
            const std::vector<double>& xs = all[s];
            std::size_t decided = 0;
            for (std::size_t at = 0; at + 4 <= xs.size(); at += 4) {
                double out[4];
                const unsigned lanes = stage.lanes(&xs[at], out);
                for (std::size_t i = 0; i < 4; ++i) {
                    const double x = xs[at + i];
                    const std::optional<double> y =
                        stage.onFirstPath(x) ? stage.quick(x) : std::nullopt;
                    const bool laneDecided = (lanes >> i) & 1;
                    decided += laneDecided;
                    if ((laneDecided != y.has_value() || (y && !sameBits(out[i], *y))) &&
                        ++misses <= 5) {
                        ADD_FAILURE() << kPowers[p].name << std::hexfloat << " of " << x;
                    }
                }
            }
            if (s == 0) {
                EXPECT_GT(decided, xs.size() * 98 / 100) << kPowers[p].name;
                EXPECT_LT(decided, xs.size()) << kPowers[p].name;
            }
        }
    }
    EXPECT_EQ(misses, 0);
}

#endif

}  // namespace
