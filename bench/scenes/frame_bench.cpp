// The scene programs' frame on a headless virtual PC: the whole of updateFrame (render on the
// grid, enlarge, convert or flip) for each pixel format, at the designed 80 columns and at 320,
// every pixel traced on 1 to 8 threads, and its three stages alone. The screen's decoding and
// presenting belongs to the PC, not here.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "display/enlargement.h"
#include "display/enlargement_lanes.h"
#include "platform/host/headless_host.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "raytracer/frame_render.h"
#include "scenes/frame_loop.h"
#include "scenes/tessel0_scene.h"
#include "scenes/tessel4_scene.h"

namespace {

// Cards by the pixel format they end in.
constexpr pc::CardProfile kCards[] = {pc::CardProfile::vbe, pc::CardProfile::vbeNo32,
                                      pc::CardProfile::vbe16, pc::CardProfile::vbe555,
                                      pc::CardProfile::vga};
const char* const kFormats[] = {"32bit_flip", "24bit", "16bit", "15bit", "8bit_diffused"};

// A program started up on its own PC, its camera where the path has it after `seconds`.
struct StartedProgram {
    StartedProgram(pc::CardProfile card, const scenes::SceneProgram& program, double seconds,
                   int threads = 1, pc::Resolution resolution = {})
        : machine(settings(card, threads, resolution), pc::makeHeadlessHost()) {
        scenes::startUp(program, state);
        scenes::moveCamera(program, state, seconds);
    }
    static pc::Settings settings(pc::CardProfile card, int threads, pc::Resolution resolution) {
        pc::Settings s;
        s.clock = pc::ClockKind::virtual_;
        s.card = card;
        s.threadCount = threads;
        s.resolution = resolution;
        return s;
    }

    pc::Machine machine;
    scenes::ProgramState state;
};

scenes::SceneProgram silent(scenes::SceneProgram program) {
    program.startMusic = nullptr;
    program.stopMusic = nullptr;
    return program;
}

// updateFrame over and over, the frames per second of the program's thread.
void timeFrames(benchmark::State& bench, const scenes::SceneProgram& program, pc::CardProfile card,
                int gridColumns, int threads, pc::Resolution resolution = {}) {
    StartedProgram started(card, silent(program), 2.0, threads, resolution);
    for (auto _ : bench) {
        scenes::setRenderGrid(started.state, gridColumns);
        scenes::updateFrame(started.state);
        benchmark::ClobberMemory();
    }
    bench.counters["fps"] =
        benchmark::Counter(static_cast<double>(bench.iterations()), benchmark::Counter::kIsRate);
}

void wholeFrame(benchmark::State& bench, const scenes::SceneProgram& program) {
    timeFrames(bench, program, kCards[bench.range(0)], static_cast<int>(bench.range(1)), 1);
    bench.SetLabel(kFormats[bench.range(0)]);
}

void BM_Tessel0Frame(benchmark::State& bench) {
    wholeFrame(bench, scenes::tessel0::program);
}
void BM_Tessel4Frame(benchmark::State& bench) {
    wholeFrame(bench, scenes::tessel4::program);
}
BENCHMARK(BM_Tessel0Frame)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {scenes::kDefaultGridColumns, 320}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Tessel4Frame)
    ->ArgsProduct({{0, 4}, {scenes::kDefaultGridColumns, 320}})
    ->Unit(benchmark::kMicrosecond);

// Every pixel traced, the rows on 1, 2, 4 and 8 threads: wall-clock time per frame.
void threadedFrame(benchmark::State& bench, const scenes::SceneProgram& program) {
    timeFrames(bench, program, pc::CardProfile::vbe, 320, static_cast<int>(bench.range(0)));
}

void BM_Tessel0Threads(benchmark::State& bench) {
    threadedFrame(bench, scenes::tessel0::program);
}
void BM_Tessel4Threads(benchmark::State& bench) {
    threadedFrame(bench, scenes::tessel4::program);
}
BENCHMARK(BM_Tessel0Threads)
    ->RangeMultiplier(2)
    ->Range(1, 8)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_Tessel4Threads)
    ->RangeMultiplier(2)
    ->Range(1, 8)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// Every pixel of the larger screens traced (the grid is the screen), the rows on 1 and 8
// threads: wall-clock time per frame.
constexpr pc::Resolution kResolutions[] = {{320, 200},  {640, 400},   {960, 600},
                                           {1280, 800}, {1600, 1000}, {1920, 1200}};

void resolutionFrame(benchmark::State& bench, const scenes::SceneProgram& program) {
    const pc::Resolution resolution = kResolutions[bench.range(0)];
    timeFrames(bench, program, pc::CardProfile::vbe, resolution.width,
               static_cast<int>(bench.range(1)), resolution);
    bench.SetLabel(std::to_string(resolution.width) + "x" + std::to_string(resolution.height));
}

void BM_Tessel0Resolution(benchmark::State& bench) {
    resolutionFrame(bench, scenes::tessel0::program);
}
void BM_Tessel4Resolution(benchmark::State& bench) {
    resolutionFrame(bench, scenes::tessel4::program);
}
BENCHMARK(BM_Tessel0Resolution)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Tessel4Resolution)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The stages of an 80-column frame of scene 0 on the 32-bit card (the conversion on its own
// card).
void BM_RenderGrid(benchmark::State& bench) {
    StartedProgram started(pc::CardProfile::vbe, scenes::tessel0::program, 2.0);
    scenes::setRenderGrid(started.state, scenes::kDefaultGridColumns);
    scenes::handOverCamera(started.state);
    for (auto _ : bench) {
        raytracer::renderFrame(*started.state.world, started.state.gridBuffer.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RenderGrid)->Unit(benchmark::kMicrosecond);

// The enlargement by the table's lookups (0) and on lanes (1).
void BM_Enlarge(benchmark::State& bench) {
    StartedProgram started(pc::CardProfile::vbe, scenes::tessel0::program, 2.0);
    scenes::setRenderGrid(started.state, scenes::kDefaultGridColumns);
    scenes::updateFrame(started.state);
    const raytracer::World& world = *started.state.world;
    const auto enlarge = bench.range(0) == 0 ? display::upscaleFramePlain : display::upscaleFrame;
    const display::ImageView grid{started.state.gridBuffer.data(), world.width, world.height};
    const display::Rectangle screen{0, 0, 320, 200};
    if (bench.range(0) == 1 &&
        !display::upscaleFrameLanes(grid, started.state.frameBuffer.data(), screen)) {
        bench.SkipWithError("no lanes on this processor");
        return;
    }
    for (auto _ : bench) {
        enlarge(grid, started.state.frameBuffer.data(), screen);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Enlarge)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Convert(benchmark::State& bench) {
    StartedProgram started(kCards[bench.range(0)], scenes::tessel0::program, 2.0);
    scenes::setRenderGrid(started.state, scenes::kDefaultGridColumns);
    scenes::updateFrame(started.state);
    for (auto _ : bench) {
        display::convertFrame(started.state.display, started.state.frameBuffer.data());
        benchmark::ClobberMemory();
    }
    bench.SetLabel(kFormats[bench.range(0)]);
}
BENCHMARK(BM_Convert)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);

// The whole of tessel0 on the real clock without pacing, as DEMO_FPS=0 runs it: the frame loop
// with the PC's frame boundary, for two seconds.
void BM_Tessel0Unpaced(benchmark::State& bench) {
    pc::Settings settings;
    settings.clock = pc::ClockKind::real;
    settings.framesPerSecond = 0;
    settings.quitAfterSeconds = 2.0;
    std::uint64_t frames = 0;
    for (auto _ : bench) {
        pc::Machine machine(settings, pc::makeHeadlessHost());
        scenes::runSceneProgram(scenes::tessel0::program);
        frames += machine.framesPresented();
    }
    bench.counters["fps"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Tessel0Unpaced)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
