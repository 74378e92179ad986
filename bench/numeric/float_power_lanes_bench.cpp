// The highlight's powers eight at a time: the lanes of each width against the scalar functions
// one value after another, over the cosines a highlight sees; each item is a group of eight.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "bench/numeric/each_call.h"
#include "numeric/float_power_lanes_widths.h"

namespace {

using Eight = std::array<float, 8>;

std::vector<Eight> cosineGroups() {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> cosine(0.0f, 1.0f);
    std::vector<Eight> groups(512);
    for (Eight& group : groups) {
        for (float& value : group) {
            value = 1.0f - cosine(random);
        }
    }
    return groups;
}

// exp2 of the highlight's exponents, 50 log2(cosine).
std::vector<Eight> exponentGroups() {
    std::vector<Eight> groups = cosineGroups();
    for (Eight& group : groups) {
        for (float& value : group) {
            value = 50.0f * std::log2(value);
        }
    }
    return groups;
}

template <auto kLanes, std::vector<Eight> (*kInputs)()>
void BM_OfOne(benchmark::State& state) {
    const auto lanes = numeric::floatPowerLanesOfWidth(static_cast<int>(state.range(0))).*kLanes;
    timeEachCall(state, kInputs(), [lanes](const Eight& x) {
        Eight out;
        lanes(x.data(), out.data());
        return out;
    });
}

void BM_Power(benchmark::State& state) {
    const auto power = numeric::floatPowerLanesOfWidth(static_cast<int>(state.range(0))).power;
    Eight exponents;
    exponents.fill(50.0f);
    timeEachCall(state, cosineGroups(), [power, &exponents](const Eight& base) {
        Eight out;
        power(exponents.data(), base.data(), out.data());
        return out;
    });
}

// One group after another, each waiting for the last one's powers, as a block's highlights wait
// for its shading: the lanes' latency rather than their throughput. The wait is on the address
// of the next group (always the same group: no power is 2), so that no store stands between.
void BM_PowerInTurn(benchmark::State& state) {
    const auto power = numeric::floatPowerLanesOfWidth(static_cast<int>(state.range(0))).power;
    Eight exponents;
    exponents.fill(50.0f);
    const std::vector<Eight> groups = cosineGroups();
    Eight out{};
    for (auto _ : state) {
        const Eight& base = groups[out[0] == 2.0f];
        power(exponents.data(), base.data(), out.data());
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}

void widths(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("width")->Arg(1)->Arg(4)->Arg(8);
}

BENCHMARK(BM_OfOne<&numeric::FloatPowerLanes::exp2, exponentGroups>)
    ->Name("BM_Exp2")
    ->Apply(widths);
BENCHMARK(BM_OfOne<&numeric::FloatPowerLanes::log2, cosineGroups>)->Name("BM_Log2")->Apply(widths);
BENCHMARK(BM_Power)->Apply(widths);
BENCHMARK(BM_PowerInTurn)->Apply(widths);

}  // namespace
