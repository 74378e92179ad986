// The window's present step: the decoded screen scaled to the window (4:3, sharp) and shown, and
// the same step for a picture shown at its own size, which needs no scaling. The window needs an
// X display (DISPLAY; Xvfb will do); without one only the scaling on the processor is timed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/devices.h"
#include "platform/host/sharp_scaler.h"
#include "platform/machine/host.h"
#include "platform/video/picture.h"

namespace pc {
namespace {

Picture gradient(int width, int height) {
    Picture picture{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.pixels.push_back(static_cast<std::uint32_t>(x * 255 / width) << 16 |
                                     static_cast<std::uint32_t>(y * 255 / height) << 8 | 0x40);
        }
    }
    return picture;
}

// 320 x 200 into places of 960 x 720 (the window on a 1280 x 1024 desktop), 1440 x 1080 and
// 2880 x 2160 (full screen on 1080p and 4K displays).
void sharpScale(benchmark::State& state) {
    const Picture picture = gradient(320, 200);
    const int width = static_cast<int>(state.range(0));
    const int height = width * 3 / 4;
    std::vector<std::uint32_t> place(static_cast<std::size_t>(width) * height);
    SharpScaler scaler;
    for (auto _ : state) {
        scaler.scale(picture, width, height, place.data(), width);
        benchmark::DoNotOptimize(place.data());
    }
    state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(sharpScale)->Arg(960)->Arg(1440)->Arg(2880)->Unit(benchmark::kMicrosecond);

class NoInput : public InputSink {
  public:
    void keyEvent(std::uint8_t, bool, std::uint8_t) override {}
    void characterTyped(std::uint8_t) override {}
    void quitRequested() override {}
};

// A window of three times 320 x 240 showing 320 x 200 (scaled), or of 640 x 480 showing
// 640 x 480 (one to one).
void windowPresent(benchmark::State& state) {
    const bool scaled = state.range(0) != 0;
    Settings settings;
    settings.display = DisplayKind::window;
    settings.windowScale = scaled ? 3 : 1;
    std::string failure;
    const std::unique_ptr<Host> host = makeWindowHost(settings, failure);
    if (!host) {
        state.SkipWithError(("no window: " + failure).c_str());
        return;
    }
    const Picture picture = scaled ? gradient(320, 200) : gradient(640, 480);
    NoInput input;
    for (auto _ : state) {
        host->present(picture);
        host->pumpEvents(input);
    }
    state.SetLabel(scaled ? "320x200 in 960x720" : "640x480 one to one");
}
BENCHMARK(windowPresent)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pc
