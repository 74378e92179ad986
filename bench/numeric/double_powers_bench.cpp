// The cube roots' powers: our correctly rounded exp2 and log2 against the maths library's, over
// the arguments the quartic solver gives them (log2 of 2^-20 to 2^20, exp2 of a third of that).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench/numeric/each_call.h"
#include "numeric/double_powers.h"

namespace {

std::vector<double> log2Arguments() {
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> exponent(-20.0, 20.0);
    std::vector<double> values(4096);
    for (double& value : values) {
        value = std::exp2(exponent(random));
    }
    return values;
}

template <double (*Function)(double), bool kExp2Argument>
void BM_Power(benchmark::State& state) {
    std::vector<double> inputs = log2Arguments();
    if (kExp2Argument) {
        for (double& x : inputs) {
            x = std::log2(x) / 3.0;
        }
    }
    timeEachCall(state, inputs, [](double x) { return Function(x); });
}

double libraryExp2(double x) {
    return std::exp2(x);
}
double libraryLog2(double x) {
    return std::log2(x);
}
double ownCubeRoot(double x) {
    return numeric::exp2Double(numeric::log2Double(x) * 0.3333333333333333);
}
double libraryCubeRoot(double x) {
    return std::exp2(std::log2(x) * 0.3333333333333333);
}

BENCHMARK(BM_Power<numeric::exp2Double, true>)->Name("exp2Double/own");
BENCHMARK(BM_Power<libraryExp2, true>)->Name("exp2Double/library");
BENCHMARK(BM_Power<numeric::log2Double, false>)->Name("log2Double/own");
BENCHMARK(BM_Power<libraryLog2, false>)->Name("log2Double/library");
BENCHMARK(BM_Power<ownCubeRoot, false>)->Name("cubeRoot/own");
BENCHMARK(BM_Power<libraryCubeRoot, false>)->Name("cubeRoot/library");

}  // namespace
