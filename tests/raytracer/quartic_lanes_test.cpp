// solveQuarticLanes and solveQuarticPairs against solveQuartic, four quartics at a time drawn
// from a mixed pool, so that the lanes of one call take different paths: every count and root as
// solveQuartic gives it, bit for bit (a NaN where it gives NaN).
#include "raytracer/quartic_lanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "raytracer/quartic.h"
#include "raytracer/quartic_steps.h"

namespace raytracer {
namespace {

using Coefficients = std::array<double, 5>;

// The product of (t - roots[i]) times `lead`, with a factor t^2 + b t + c in place of the last
// two roots where `pair`.
Coefficients fromRoots(double lead, const std::array<double, 4>& roots, bool pair) {
    std::vector<double> polynomial{lead};
    const auto multiply = [&](const std::vector<double>& factor) {
        std::vector<double> product(polynomial.size() + factor.size() - 1, 0.0);
        for (std::size_t i = 0; i < polynomial.size(); ++i) {
            for (std::size_t j = 0; j < factor.size(); ++j) {
                product[i + j] += polynomial[i] * factor[j];
            }
        }
        polynomial = product;
    };
    multiply({-roots[0], 1.0});
    multiply({-roots[1], 1.0});
    if (pair) {
        multiply({roots[2] * roots[2] + roots[3], roots[2], 1.0});
    } else {
        multiply({-roots[2], 1.0});
        multiply({-roots[3], 1.0});
    }
    return {polynomial[0], polynomial[1], polynomial[2], polynomial[3], polynomial[4]};
}

// Quartics of every kind the solver meets: ordinary ones over a few decades, ones with four or two
// real roots, one scale over the whole exponent range (subnormal to overflowing), zero constant
// terms (r == 0), small integers, and coefficients replaced by zeros, NaN, infinities and extremes.
std::vector<Coefficients> mixedQuartics(unsigned seed, int count) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> decade(-20, 20);
    std::uniform_int_distribution<int> exponent(-1074, 1023);
    std::uniform_int_distribution<int> small(-3, 3);
    std::uniform_int_distribution<int> pick(0, 15);
    constexpr double kSpecial[] = {0.0,
                                   -0.0,
                                   std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<double>::denorm_min(),
                                   std::numeric_limits<double>::max(),
                                   1.0};
    std::vector<Coefficients> quartics;
    for (int n = 0; n < count; ++n) {
        Coefficients c;
        switch (n % 7) {
            case 0:
                for (double& x : c) {
                    x = std::ldexp(unit(random), decade(random));
                }
                break;
            case 1:
            case 2:
                c = fromRoots(std::ldexp(unit(random), decade(random)),
                              {5 * unit(random), 5 * unit(random), 5 * unit(random),
                               std::fabs(5 * unit(random)) + 1e-3},
                              n % 7 == 2);
                break;
            case 3: {
                const int scale = exponent(random);
                for (double& x : c) {
                    x = std::ldexp(unit(random), scale);
                }
                c[4] = 1.0;
                break;
            }
            case 4:
                c = {0.0, unit(random), unit(random), 0.0, unit(random)};
                break;
            case 5:
                for (double& x : c) {
                    x = small(random);
                }
                break;
            default:
                for (double& x : c) {
                    const int k = pick(random);
                    x = k < 8 ? kSpecial[k] : unit(random);
                }
        }
        quartics.push_back(c);
    }
    std::shuffle(quartics.begin(), quartics.end(), random);
    return quartics;
}

// Which of solveQuartic's paths a quartic takes: r == 0, else the resolvent's discriminant zero,
// negative or otherwise.
int pathOf(const Coefficients& c) {
    const quartic::Depressed<double> x = quartic::depressedQuartic(c[0], c[1], c[2], c[3], c[4]);
    if (x.r == 0.0) {
        return 0;
    }
    const quartic::Resolvent<double> resolvent = quartic::resolventOf(x);
    const double d = quartic::depressedCubic(resolvent.a, resolvent.b, resolvent.e).d;
    return d == 0.0 ? 1 : d < 0.0 ? 2 : 3;
}

bool sameRoot(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) ||
           (std::isnan(a) && std::isnan(b));
}

TEST(QuarticLanesTest, AnswersAsTheScalarSolverOnEveryLane) {
    using Solver = void (*)(const QuarticCoefficientLanes&, std::array<QuarticRoots, 4>&);
    const std::vector<Coefficients> quartics = mixedQuartics(20270102, 70000);
    std::set<int> paths;
    std::set<int> counts;
    int nanRoots = 0;
    for (const Solver solver : {Solver{solveQuarticLanes}, Solver{solveQuarticPairs}}) {
        for (std::size_t first = 0; first + kQuarticLanes <= quartics.size();
             first += kQuarticLanes) {
            QuarticCoefficientLanes lanes;
            for (int j = 0; j < kQuarticLanes; ++j) {
                for (int power = 0; power < 5; ++power) {
                    lanes[power][j] = quartics[first + j][power];
                }
            }
            std::array<QuarticRoots, kQuarticLanes> answers;
            solver(lanes, answers);
            for (int j = 0; j < kQuarticLanes; ++j) {
                const Coefficients& c = quartics[first + j];
                std::array<double, 4> roots;
                const int count = solveQuartic(c, roots);
                paths.insert(pathOf(c));
                counts.insert(count);
                ASSERT_EQ(answers[j].count, count)
                    << c[0] << " " << c[1] << " " << c[2] << " " << c[3] << " " << c[4];
                for (int i = 0; i < count; ++i) {
                    nanRoots += std::isnan(roots[i]) ? 1 : 0;
                    ASSERT_TRUE(sameRoot(answers[j].roots[i], roots[i]))
                        << i << ": " << answers[j].roots[i] << " against " << roots[i] << " for "
                        << c[0] << " " << c[1] << " " << c[2] << " " << c[3] << " " << c[4];
                }
            }
        }
    }
    EXPECT_EQ(paths, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(counts, (std::set<int>{0, 1, 2, 3, 4}));
    EXPECT_GT(nanRoots, 0);
}

}  // namespace
}  // namespace raytracer
