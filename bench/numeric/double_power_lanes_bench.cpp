// The cube roots' powers four at a time: the lanes against four calls of the scalar function,
// over the quartic's arguments (log2 of 2^-20 to 2^20, exp2 of a third of that). An item is a
// group of four.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "bench/numeric/each_call.h"
#include "numeric/double_power_lanes.h"
#include "numeric/double_powers.h"

namespace {

using Four = std::array<double, 4>;

std::vector<Four> arguments(bool exp2Argument) {
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> exponent(-20.0, 20.0);
    std::vector<Four> groups(1024);
    for (Four& group : groups) {
        for (double& x : group) {
            const double e = exponent(random);
            x = exp2Argument ? e / 3.0 : std::exp2(e);
        }
    }
    return groups;
}

template <void (*Lanes)(const double*, double*), bool kExp2Argument>
void BM_Lanes(benchmark::State& state) {
    timeEachCall(state, arguments(kExp2Argument), [](const Four& x) {
        Four out;
        Lanes(x.data(), out.data());
        return out;
    });
}

template <double (*Scalar)(double), bool kExp2Argument>
void BM_Scalar(benchmark::State& state) {
    timeEachCall(state, arguments(kExp2Argument), [](const Four& x) {
        return Four{Scalar(x[0]), Scalar(x[1]), Scalar(x[2]), Scalar(x[3])};
    });
}

BENCHMARK(BM_Lanes<numeric::exp2DoubleLanes, true>)->Name("exp2DoubleLanes/lanes");
BENCHMARK(BM_Scalar<numeric::exp2Double, true>)->Name("exp2DoubleLanes/scalar");
BENCHMARK(BM_Lanes<numeric::log2DoubleLanes, false>)->Name("log2DoubleLanes/lanes");
BENCHMARK(BM_Scalar<numeric::log2Double, false>)->Name("log2DoubleLanes/scalar");

}  // namespace
