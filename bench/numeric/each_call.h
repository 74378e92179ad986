// Every input through the function once an iteration, each call counted as an item, so that
// Google Benchmark's items a second are calls a second.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

template <typename Input, typename Call>
void timeEachCall(benchmark::State& state, const std::vector<Input>& inputs, Call call) {
    for (auto _ : state) {
        for (const Input& input : inputs) {
            benchmark::DoNotOptimize(call(input));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(inputs.size()));
}
