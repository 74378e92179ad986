// One frame of each phase of the intro, drawn and presented as the timeline does it, on the
// virtual PC's card in the mode of menu choice 1 (and, for the presenters alone, every choice).
// The pictures are made up: half of each grey picture is transparent, as the words are.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "intro/effects.h"
#include "intro/frame_buffer.h"
#include "intro/video.h"
#include "platform/host/headless_host.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "platform/machine/settings.h"

namespace intro {
namespace {

// Holds a headless machine, made-up pictures and the tunnel's data for one benchmark. The video
// mode and frame buffer are reached through free functions, not members, so the object's lifetime
// brackets state shared with the drawing code.
class Stage {
  public:
    explicit Stage(int choice) : machine_(settings(), pc::makeHeadlessHost()) {
        setupVideoMode(choice);
        buildTunnelTable(*table_, 160.0f, 100.0f);
        for (std::size_t i = 0; i < background.size(); ++i) {
            // The multiplier scatters neighbouring indices over the colours, and the mask clears
            // the top byte: index 1 gives 0x3779B1.
            background[i] = static_cast<Pixel>(i * 2654435761u) & 0xFFFFFF;
        }
        for (std::vector<std::uint8_t>* grey : {&word, &banner, &fullGrey}) {
            // The period is 320 for the 640-wide banner too, so its rows have two zero bands,
            // columns 0 to 159 and 320 to 479. Elsewhere the index's low byte is kept: 160 stays
            // 160, 256 becomes 0.
            for (std::size_t i = 0; i < grey->size(); ++i) {
                (*grey)[i] = i % 320 < 160 ? 0 : static_cast<std::uint8_t>(i);
            }
        }
    }
    // This body runs before machine_ is destroyed, so the mode and memory are given back while the
    // machine still exists.
    ~Stage() {
        restoreTextMode();
        releaseVideoMemory();
        freeFrameBuffer();
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    void clear() { std::ranges::fill(frameBuffer(), Pixel{0}); }
    void tunnel() {
        animateStreaks(*texture_, streaks_, 1);
        addTunnel(*table_, *texture_);
    }

    std::vector<Pixel> background = std::vector<Pixel>(kScreenPixels);
    std::vector<std::uint8_t> word = std::vector<std::uint8_t>(320 * 80);
    std::vector<std::uint8_t> banner = std::vector<std::uint8_t>(640 * 80);
    std::vector<std::uint8_t> fullGrey = std::vector<std::uint8_t>(kScreenPixels);

  private:
    static pc::Settings settings() {
        pc::Settings settings;
        settings.clock = pc::ClockKind::virtual_;
        return settings;
    }
    pc::Machine machine_;
    std::unique_ptr<TunnelTable> table_ = std::make_unique<TunnelTable>();
    std::unique_ptr<StreakTexture> texture_ = std::make_unique<StreakTexture>();
    Streaks streaks_ = makeStreaks();
};

// Draws a frame with `draw` and presents it in the mode of menu choice 1, over and over.
template <typename Draw>
void benchmarkFrames(benchmark::State& state, Draw draw) {
    // Built once outside the timed loop, so mode setup, the table and the pictures don't count
    // towards a frame.
    Stage stage(1);
    for (auto _ : state) {
        draw(stage);
        presentFrame();
    }
}

void BM_TitleFrame(benchmark::State& state) {
    benchmarkFrames(state, [](Stage& stage) {
        stage.clear();
        drawColorImage(0, 0, 320, 200, stage.background);
        drawGreyImage(0, 0, 320, 80, stage.word);
        drawGreyImage(0, 40, 320, 80, stage.word);
        drawGreyImage(0, 120, 320, 80, stage.word);
        swellGreen(stage.background, 200);
    });
}
BENCHMARK(BM_TitleFrame);

void BM_BannerFrame(benchmark::State& state) {
    benchmarkFrames(state, [](Stage& stage) {
        stage.clear();
        // At x = -150 the picture overhangs a 320-wide screen by 150 columns on the left and 170
        // on the right, leaving its columns 150 to 469 in view.
        drawGreyImage(-150, 60, 640, 80, stage.banner);
    });
}
BENCHMARK(BM_BannerFrame);

void BM_WhiteFrame(benchmark::State& state) {
    benchmarkFrames(state, [](Stage& stage) {
        stage.clear();
        drawGreyImage(0, 60, 320, 80, stage.word);
        // The fill comes last and overwrites the word, whose drawing still counts in the measured
        // time.
        std::ranges::fill(frameBuffer(), Pixel{0xFFFFFFFF});
    });
}
BENCHMARK(BM_WhiteFrame);

void BM_TunnelFrame(benchmark::State& state) {
    benchmarkFrames(state, [](Stage& stage) {
        stage.clear();
        stage.tunnel();
    });
}
BENCHMARK(BM_TunnelFrame);

void BM_GreyPictureFrame(benchmark::State& state) {
    // Without a clear, whatever the picture leaves untouched stays from the frame before.
    benchmarkFrames(state, [](Stage& stage) { drawGreyImage(0, 0, 320, 200, stage.fullGrey); });
}
BENCHMARK(BM_GreyPictureFrame);

void BM_FinalPictureFrame(benchmark::State& state) {
    benchmarkFrames(state, [](Stage& stage) {
        stage.clear();
        drawColorImage(0, 0, 320, 200, stage.background);
    });
}
BENCHMARK(BM_FinalPictureFrame);

// The presenter of each menu choice alone, over a tunnel frame.
void BM_Present(benchmark::State& state) {
    Stage stage(static_cast<int>(state.range(0)));
    // Drawn once before the loop, so only presenting is timed.
    stage.tunnel();
    for (auto _ : state) {
        presentFrame();
    }
}
BENCHMARK(BM_Present)->DenseRange(1, 5)->ArgName("choice");

void BM_BuildTunnelTable(benchmark::State& state) {
    // Allocated once and rebuilt in place, which keeps allocation out of the timing.
    auto table = std::make_unique<TunnelTable>();
    for (auto _ : state) {
        buildTunnelTable(*table, 160.0f, 100.0f);
        benchmark::DoNotOptimize(table->data());
    }
}
BENCHMARK(BM_BuildTunnelTable);

}  // namespace
}  // namespace intro
