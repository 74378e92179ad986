#include "raytracer/quartic.h"

#include <algorithm>
#include <array>
#include <vector>

#include "tests/raytracer/tracer_fixture.h"

namespace raytracer {
namespace {

struct QuarticCase {
    const char* name;
    std::array<double, 5> coefficients;
    std::vector<double> roots;  // in the solver's order, or sorted when `anyOrder`
    bool anyOrder;
};

class QuarticTest : public ::testing::TestWithParam<QuarticCase> {};

TEST_P(QuarticTest, FindsTheRealRoots) {
    const QuarticCase& c = GetParam();
    std::array<double, 4> found{};
    const int count = solveQuartic(c.coefficients, found);
    ASSERT_EQ(count, static_cast<int>(c.roots.size()));
    std::vector<double> roots(found.begin(), found.begin() + count);
    if (c.anyOrder) {
        std::sort(roots.begin(), roots.end());
    }
    for (int i = 0; i < count; ++i) {
        EXPECT_NEAR(roots[i], c.roots[i], 1e-12) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuarticTest,
    ::testing::Values(
        QuarticCase{"FourDistinctRoots", {30, -61, 41, -11, 1}, {1, 2, 3, 5}, true},
        QuarticCase{"LeadingCoefficientDividesOut", {60, -122, 82, -22, 2}, {1, 2, 3, 5}, true},
        QuarticCase{"NoRealRoot", {1, 0, 0, 0, 1}, {}, false},
        // p, q and r all zero: the cubic has D = Q = 0, then the appended 0.
        QuarticCase{"PureFourthPower", {0, 0, 0, 0, 1}, {0, 0}, false},
        // The trigonometric form's 1, about 0 and -1, then the appended 0.
        QuarticCase{"ZeroConstantThreeRealCubic", {0, 0, -1, 0, 1}, {1, 0, -1, 0}, false},
        // y^3 - 1 = 0 has D > 0: Cardano's single root, then 0.
        QuarticCase{"ZeroConstantOneRealCubic", {0, -1, 0, 0, 1}, {1, 0}, false},
        // (t^2 + 1)(t - 1)(t - 2): one quadratic without real roots.
        QuarticCase{"TwoRealRoots", {2, -3, 3, -3, 1}, {1, 2}, true},
        // Symmetric roots: u comes out slightly below zero and no tolerance rescues it.
        QuarticCase{"SymmetricRootsLostToRounding", {24, -50, 35, -10, 1}, {}, false}),
    CaseName());

}  // namespace
}  // namespace raytracer
