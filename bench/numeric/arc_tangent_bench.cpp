// atan2: ours against the maths library's, over the programs' inputs: the cubic's arc cosines
// atan2(sqrt(1 - x^2), x) and the tunnel's integer offsets.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench/numeric/each_call.h"
#include "numeric/arc_tangent.h"

namespace {

struct Pair {
    double y;
    double x;
};

std::vector<Pair> arcCosines() {
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> cosine(-1.0, 1.0);
    std::vector<Pair> pairs(4096);
    for (Pair& p : pairs) {
        p.x = cosine(random);
        p.y = std::sqrt(1.0 - p.x * p.x);
    }
    return pairs;
}

std::vector<Pair> tunnelOffsets() {
    std::vector<Pair> pairs;
    for (int dy = -200; dy <= 200; dy += 7) {
        for (int dx = -320; dx <= 320; dx += 9) {
            pairs.push_back({static_cast<double>(dx), static_cast<double>(dy)});
        }
    }
    return pairs;
}

template <double (*ArcTangent)(double, double), std::vector<Pair> (*Inputs)()>
void BM_ArcTangent(benchmark::State& state) {
    timeEachCall(state, Inputs(), [](const Pair& p) { return ArcTangent(p.y, p.x); });
}

double libraryArcTangent(double y, double x) {
    return std::atan2(y, x);
}

BENCHMARK(BM_ArcTangent<numeric::atan2Double, arcCosines>)->Name("atan2Double/arcCosine/own");
BENCHMARK(BM_ArcTangent<libraryArcTangent, arcCosines>)->Name("atan2Double/arcCosine/library");
BENCHMARK(BM_ArcTangent<numeric::atan2Double, tunnelOffsets>)->Name("atan2Double/tunnel/own");
BENCHMARK(BM_ArcTangent<libraryArcTangent, tunnelOffsets>)->Name("atan2Double/tunnel/library");

}  // namespace
