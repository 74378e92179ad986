// Mixing cost of the kit on mordune.xm at 48 kHz stereo. The "realtime" counter is seconds of
// audio mixed per second of the benchmark's time: the real-time factor.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <libopenmpt/libopenmpt.hpp>
#include <optional>
#include <vector>

#include "platform/sound/private/module_player.h"
#include "platform/sound/private/sound_mixer.h"

namespace {

constexpr int kRate = 48000;
constexpr std::size_t kDevicePeriod = 512;

std::optional<std::vector<std::uint8_t>> moduleBytes() {
    std::ifstream file(std::string(DEMO_DATA_DIR) + "/mordune.xm", std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(file),
                                     std::istreambuf_iterator<char>()};
}

void reportRealTime(benchmark::State& state, std::size_t framesPerIteration) {
    state.counters["realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations() * framesPerIteration) / kRate,
                           benchmark::Counter::kIsRate);
}

// The kit's path: device periods through the mixer, which reads the module in pieces and
// records positions.
void mixerDevicePeriods(benchmark::State& state) {
    const auto bytes = moduleBytes();
    if (!bytes) {
        state.SkipWithError("mordune.xm has not been generated");
        return;
    }
    auto player = pc::ModulePlayer::fromBytes(*bytes);
    player->setLooping(true);
    pc::SoundMixer mixer(kRate);
    mixer.attach(player.get());
    std::vector<std::int16_t> period(2 * kDevicePeriod);
    for (auto _ : state) {
        mixer.render(period.data(), kDevicePeriod);
        benchmark::DoNotOptimize(period.data());
    }
    reportRealTime(state, kDevicePeriod);
}
BENCHMARK(mixerDevicePeriods);

// libopenmpt alone, in device periods: what the pieces and the timeline add to it.
void libopenmptDevicePeriods(benchmark::State& state) {
    const auto bytes = moduleBytes();
    if (!bytes) {
        state.SkipWithError("mordune.xm has not been generated");
        return;
    }
    openmpt::module module(bytes->data(), bytes->size());
    module.set_repeat_count(-1);
    std::vector<std::int16_t> period(2 * kDevicePeriod);
    for (auto _ : state) {
        module.read_interleaved_stereo(kRate, kDevicePeriod, period.data());
        benchmark::DoNotOptimize(period.data());
    }
    reportRealTime(state, kDevicePeriod);
}
BENCHMARK(libopenmptDevicePeriods);

}  // namespace
