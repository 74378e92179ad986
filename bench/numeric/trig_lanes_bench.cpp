// atan2 and cosine of four values at once, on lanes against four scalar calls, over the torus
// cubic's inputs: arc cosines atan2(sqrt(1 - x^2), x) and cosines of angles in [-pi/3, 2 pi/3]. An
// item is a group of four values.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "bench/numeric/each_call.h"
#include "numeric/arc_tangent.h"
#include "numeric/sine_cosine.h"
#include "numeric/trig_lanes.h"

namespace {

using Four = std::array<double, 4>;

struct Group {
    Four y;
    Four x;
};

std::vector<Group> groups(double lo, double hi, bool arcCosine) {
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> value(lo, hi);
    std::vector<Group> groups(1024);
    for (Group& g : groups) {
        for (int i = 0; i < 4; ++i) {
            g.x[i] = value(random);
            g.y[i] = arcCosine ? std::sqrt(1.0 - g.x[i] * g.x[i]) : 1.0;
        }
    }
    return groups;
}

void BM_ArcCosineLanes(benchmark::State& state) {
    timeEachCall(state, groups(-1.0, 1.0, true), [](const Group& g) {
        Four out;
        numeric::atan2DoubleLanes(g.y.data(), g.x.data(), out.data());
        return out;
    });
}

void BM_ArcCosineScalar(benchmark::State& state) {
    timeEachCall(state, groups(-1.0, 1.0, true), [](const Group& g) {
        Four out;
        for (int i = 0; i < 4; ++i) {
            out[i] = numeric::atan2Double(g.y[i], g.x[i]);
        }
        return out;
    });
}

constexpr double kPi = 3.141592653589793;

void BM_CosineLanes(benchmark::State& state) {
    timeEachCall(state, groups(-kPi / 3, 2 * kPi / 3, false), [](const Group& g) {
        Four out;
        numeric::cosDoubleLanes(g.x.data(), out.data());
        return out;
    });
}

void BM_CosineScalar(benchmark::State& state) {
    timeEachCall(state, groups(-kPi / 3, 2 * kPi / 3, false), [](const Group& g) {
        Four out;
        for (int i = 0; i < 4; ++i) {
            out[i] = numeric::cosDouble(g.x[i]);
        }
        return out;
    });
}

BENCHMARK(BM_ArcCosineLanes)->Name("atan2DoubleLanes/arcCosine/lanes");
BENCHMARK(BM_ArcCosineScalar)->Name("atan2DoubleLanes/arcCosine/scalar");
BENCHMARK(BM_CosineLanes)->Name("cosDoubleLanes/cubic/lanes");
BENCHMARK(BM_CosineScalar)->Name("cosDoubleLanes/cubic/scalar");

}  // namespace
