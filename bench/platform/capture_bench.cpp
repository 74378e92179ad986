// What capture costs a frame: one PNG of the decoded screen at the mode's own size. A capture
// of the show writes 70 of them for every second of it.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "platform/host/capture.h"

namespace {

// Smooth shading with some edges, as a traced or drawn frame has.
pc::Picture shadedPicture(int width, int height) {
    pc::Picture picture{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double wave = 0.5 + 0.5 * std::sin(x * 0.05) * std::cos(y * 0.07);
            const auto red = static_cast<std::uint32_t>(255 * wave);
            const auto green = static_cast<std::uint32_t>((x * 255) / width);
            const auto blue = ((x / 40 + y / 25) % 2) ? 200u : static_cast<std::uint32_t>(y % 256);
            picture.pixels.push_back(red << 16 | green << 8 | blue);
        }
    }
    return picture;
}

void writeFrames(benchmark::State& state) {
    std::string folder = (std::filesystem::temp_directory_path() / "capture-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const pc::Picture picture =
        shadedPicture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    {
        pc::Capture capture(folder, 48000);
        for (auto _ : state) {
            capture.writeFrame(picture);
        }
    }
    std::filesystem::remove_all(folder);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(writeFrames)->Args({320, 200})->Args({640, 480})->Unit(benchmark::kMillisecond);

}  // namespace
