// The highlight's powers: our exp2 and log2 against the maths library's, over the cosines and
// exponents a highlight sees.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/numeric/each_call.h"
#include "numeric/float_powers.h"

namespace {

std::vector<float> cosines() {
    std::vector<float> values(4096);
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = static_cast<float>(i + 1) / static_cast<float>(values.size());
    }
    return values;
}

template <float (*Power)(float)>
void BM_Power(benchmark::State& state) {
    timeEachCall(state, cosines(), Power);
}

float libraryLog2(float x) {
    return std::log2(x);
}
float libraryExp2(float x) {
    return std::exp2(-x * 20.0f);
}
float ownExp2(float x) {
    return numeric::exp2Float(-x * 20.0f);
}

BENCHMARK(BM_Power<numeric::log2Float>)->Name("log2Float/own");
BENCHMARK(BM_Power<libraryLog2>)->Name("log2Float/library");
BENCHMARK(BM_Power<ownExp2>)->Name("exp2Float/own");
BENCHMARK(BM_Power<libraryExp2>)->Name("exp2Float/library");

}  // namespace
