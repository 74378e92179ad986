// Our correctly rounded sine and cosine against the maths library's, over the programs' inputs:
// the quartic solver's angles in [-pi/3, 2pi/3] and the camera's seconds over ten hours.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/numeric/each_call.h"
#include "numeric/sine_cosine.h"

namespace {

std::vector<double> spread(double lo, double hi) {
    std::vector<double> values(4096);
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] =
            lo + (hi - lo) * (static_cast<double>(i) + 0.5) / static_cast<double>(values.size());
    }
    return values;
}

constexpr double kPi = 3.141592653589793;
std::vector<double> quarticAngles() {
    return spread(-kPi / 3, 2 * kPi / 3);
}
std::vector<double> cameraSeconds() {
    return spread(0.0, 36000.0);
}

template <double (*Function)(double), std::vector<double> (*Inputs)()>
void BM_Function(benchmark::State& state) {
    timeEachCall(state, Inputs(), Function);
}

double librarySin(double x) {
    return std::sin(x);
}
double libraryCos(double x) {
    return std::cos(x);
}

BENCHMARK(BM_Function<numeric::cosDouble, quarticAngles>)->Name("cosDouble/quartic/own");
BENCHMARK(BM_Function<libraryCos, quarticAngles>)->Name("cosDouble/quartic/library");
BENCHMARK(BM_Function<numeric::sinDouble, cameraSeconds>)->Name("sinDouble/camera/own");
BENCHMARK(BM_Function<librarySin, cameraSeconds>)->Name("sinDouble/camera/library");
BENCHMARK(BM_Function<numeric::cosDouble, cameraSeconds>)->Name("cosDouble/camera/own");
BENCHMARK(BM_Function<libraryCos, cameraSeconds>)->Name("cosDouble/camera/library");

}  // namespace
