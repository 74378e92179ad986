#include "numeric/nearest_int.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace numeric {
namespace {

struct Conversion {
    double value;
    std::int32_t expected;
};

class NearestIntTest : public ::testing::TestWithParam<Conversion> {};

TEST_P(NearestIntTest, ConvertsByTheRule) {
    EXPECT_EQ(nearestInt(GetParam().value), GetParam().expected) << GetParam().value;
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::int32_t kMostNegative = std::numeric_limits<std::int32_t>::min();

INSTANTIATE_TEST_SUITE_P(TiesToEven, NearestIntTest,
                         ::testing::Values(Conversion{0.5, 0}, Conversion{1.5, 2},
                                           Conversion{2.5, 2}, Conversion{-0.5, 0},
                                           Conversion{-1.5, -2}, Conversion{-2.5, -2},
                                           Conversion{127.5, 128},
                                           Conversion{2147483646.5, 2147483646}));

INSTANTIATE_TEST_SUITE_P(Nearest, NearestIntTest,
                         ::testing::Values(Conversion{0.49999999999999994, 0},
                                           Conversion{0.5000000000000001, 1}, Conversion{-2.6, -3},
                                           Conversion{16.6008, 17}, Conversion{-12.99, -13},
                                           Conversion{-0.0, 0}));

INSTANTIATE_TEST_SUITE_P(
    EdgesOfTheRange, NearestIntTest,
    ::testing::Values(Conversion{2147483647.0, 2147483647}, Conversion{2147483647.4, 2147483647},
                      Conversion{-2147483648.0, kMostNegative},
                      Conversion{-2147483648.5, kMostNegative},  // a tie, to the even end
                      Conversion{-2147483647.5, kMostNegative},
                      Conversion{-2147483646.5, -2147483646}));

INSTANTIATE_TEST_SUITE_P(IndefiniteValues, NearestIntTest,
                         ::testing::Values(Conversion{2147483647.5, kIntegerIndefinite},
                                           Conversion{3e9, kIntegerIndefinite},
                                           Conversion{-2147483649.0, kIntegerIndefinite},
                                           Conversion{kInf, kIntegerIndefinite},
                                           Conversion{-kInf, kIntegerIndefinite},
                                           Conversion{std::nan(""), kIntegerIndefinite},
                                           Conversion{3.4028235e38, kIntegerIndefinite}));

TEST(NearestIntFloatTest, FloatArgumentsConvertExactly) {
    EXPECT_EQ(nearestInt(127.5f), 128);
    EXPECT_EQ(nearestInt(std::numeric_limits<float>::quiet_NaN()), kIntegerIndefinite);
    EXPECT_EQ(nearestInt(-std::numeric_limits<float>::infinity()), kIntegerIndefinite);
}

}  // namespace
}  // namespace numeric
