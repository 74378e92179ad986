// One frame of each scene program's kind of scene, by the renderer and by the reference tracer,
// at the scene programs' 80 x 50 grid, at the display's 320 x 200 and at 1280 x 800; the
// renderer's rows on its widest lanes and one pixel at a time (_plain). Besides the time per
// frame, `per_pixel` gives the time per pixel.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "raytracer/engine_settings.h"
#include "raytracer/fast_inv_sqrt.h"
#include "raytracer/frame_render.h"
#include "tests/raytracer/reference_scenes.h"
#include "tests/raytracer/reference_tracer.h"

namespace raytracer::reference {
namespace {

struct SceneView {
    void (*build)(Scene&);
    Vec3 eye;
};

// The row seen from 2.2 back, the cave from the far side of its orbit.
const SceneView kRow{buildTesselRow, tesselRowEye(4)};
const SceneView kCave{buildTesselCave, tesselCaveEye(2.0)};

void setUp(Scene& scene, const SceneView& view, int width, int height) {
    view.build(scene);
    scene.world.setSize(width, height);
}

void countPixels(benchmark::State& state, int width, int height) {
    state.counters["per_pixel"] = benchmark::Counter(
        static_cast<double>(width) * height,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void renderer(benchmark::State& state, const SceneView& view, int width, int height,
              int lanes = 8) {
    Scene scene;
    setUp(scene, view, width, height);
    scene.world.rowLanes = lanes;
    std::vector<std::uint8_t> image(static_cast<std::size_t>(width) * height * 4);
    for (auto _ : state) {
        scene.aim(view.eye, {0, 0, 0});
        renderFrame(scene.world, image.data());
        benchmark::DoNotOptimize(image.data());
        benchmark::ClobberMemory();
    }
    countPixels(state, width, height);
}

void reference(benchmark::State& state, const SceneView& view, int width, int height) {
    Scene scene;
    setUp(scene, view, width, height);
    scene.aim(view.eye, {0, 0, 0});
    for (auto _ : state) {
        const ReferenceImage image = ReferenceTracer(scene.world).render();
        benchmark::DoNotOptimize(image.pixels.data());
    }
    countPixels(state, width, height);
}

BENCHMARK_CAPTURE(renderer, row_80x50, kRow, 80, 50);
BENCHMARK_CAPTURE(reference, row_80x50, kRow, 80, 50);
BENCHMARK_CAPTURE(renderer, row_320x200, kRow, 320, 200);
BENCHMARK_CAPTURE(renderer, row_320x200_plain, kRow, 320, 200, 1);
BENCHMARK_CAPTURE(reference, row_320x200, kRow, 320, 200);
BENCHMARK_CAPTURE(renderer, row_1280x800, kRow, 1280, 800);
BENCHMARK_CAPTURE(renderer, row_1280x800_plain, kRow, 1280, 800, 1);
BENCHMARK_CAPTURE(renderer, cave_80x50, kCave, 80, 50);
BENCHMARK_CAPTURE(reference, cave_80x50, kCave, 80, 50);
BENCHMARK_CAPTURE(renderer, cave_320x200, kCave, 320, 200);
BENCHMARK_CAPTURE(renderer, cave_320x200_plain, kCave, 320, 200, 1);
BENCHMARK_CAPTURE(reference, cave_320x200, kCave, 320, 200);
BENCHMARK_CAPTURE(renderer, cave_1280x800, kCave, 1280, 800);
BENCHMARK_CAPTURE(renderer, cave_1280x800_plain, kCave, 1280, 800, 1);

}  // namespace
}  // namespace raytracer::reference
