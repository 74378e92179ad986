// The renderer's vector kernels against their plain twins, one pixel at a time: the halo strengths
// of the row scene's nine halo lights (plain, four and eight lanes; and 4 or 8 pixels at once, a
// lane each), and the store of a pixel's three channels; a ring's secondary rays with and without
// the test that skips its quartic; and the cave's shadow rays, eight pixels at a time.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "raytracer/engine_settings.h"
#include "raytracer/fast_inv_sqrt.h"
#include "raytracer/float_lanes.h"
#include "raytracer/frame_render.h"
#include "raytracer/halo_lanes.h"
#include "raytracer/pixel_store.h"
#include "raytracer/scene_object.h"
#include "raytracer/shadow_rays.h"
#include "raytracer/torus.h"
#include "tests/raytracer/reference_scenes.h"

namespace raytracer::reference {
namespace {

constexpr int kPixels = 4096;

// The row scene's halo lights as a frame prepares them, and the unit rays of a 64 x 64 grid over
// the screen, every other one hitting something halfway to the lights.
struct HaloPixels {
    HaloPixels() {
        buildTesselRow(scene);
        scene.world.setSize(64, 64);
        scene.aim(tesselRowEye(2), {0, 0, 0});
        image.resize(64 * 64 * 4);
        renderFrame(scene.world, image.data());
        const World& w = scene.world;
        for (int i = 0; i < kPixels; ++i) {
            const float x = -1.0f + static_cast<float>(i % 64) / 32.0f;
            const float y = -1.0f + static_cast<float>(i / 64) / 32.0f;
            const Vec3 d = w.right * x + w.up * y - w.back;
            rays.push_back(d * (1.0f / std::sqrt(dot(d, d))));
        }
    }

    Scene scene;
    std::vector<std::uint8_t> image;
    std::vector<Vec3> rays;
};

// The width the benchmark's argument names (0: the plain kernel, 4 or 8: the lanes), or -1 with
// the benchmark skipped where the processor has no lanes so wide.
int laneWidth(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    if (width != 0 && !lanes::available(width)) {
        state.SkipWithError("not on this processor");
        return -1;
    }
    return width;
}

// Width 0: the plain kernel through the lights; 4 or 8: the lanes.
void haloStrengthsOfPixels(benchmark::State& state) {
    const int width = laneWidth(state);
    if (width < 0) {
        return;
    }
    HaloPixels pixels;
    World& w = pixels.scene.world;
    std::array<float, kHaloLaneCount> strengths{};
    for (auto _ : state) {
        for (int i = 0; i < kPixels; ++i) {
            w.rayDirUnit = pixels.rays[i];
            const bool hit = (i & 1) != 0;
            if (width == 0) {
                haloStrengthsPlain(w, hit, 2.0f, strengths.data());
            } else {
                haloStrengthsLanes(width, w.haloLanes, w.rayDirUnit, hit, 2.0f, strengths.data());
            }
            benchmark::DoNotOptimize(strengths.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(haloStrengthsOfPixels)->Name("halo_strengths/lanes")->Arg(0)->Arg(4)->Arg(8);

// The same pixels 4 or 8 at a time, a lane each, as the row's blocks take them.
void haloStrengthsOfBlocks(benchmark::State& state) {
    const int width = laneWidth(state);
    if (width < 0) {
        return;
    }
    HaloPixels pixels;
    std::vector<float> unitX, unitY, unitZ, distances(kPixels, 2.0f);
    std::vector<std::int32_t> hits;
    for (int i = 0; i < kPixels; ++i) {
        unitX.push_back(pixels.rays[i].x);
        unitY.push_back(pixels.rays[i].y);
        unitZ.push_back(pixels.rays[i].z);
        hits.push_back((i & 1) != 0 ? -1 : 0);
    }
    const HaloLanes& lanes = pixels.scene.world.haloLanes;
    std::array<float, kHaloLaneCount * 8> strengths{};
    for (auto _ : state) {
        for (int i = 0; i < kPixels; i += width) {
            haloStrengthsPixelLanes(width, lanes, &unitX[i], &unitY[i], &unitZ[i], &hits[i],
                                    &distances[i], strengths.data());
            benchmark::DoNotOptimize(strengths.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(haloStrengthsOfBlocks)->Name("halo_strengths/pixel_lanes")->Arg(4)->Arg(8);

template <bool vector>
void storePixels(benchmark::State& state) {
    std::vector<Vec3> colors;
    for (int i = 0; i < kPixels; ++i) {
        const float level = static_cast<float>(i) / kPixels;
        colors.push_back({level * 1.3f, 1.0f - level, level * level * 2.0f});
    }
    std::vector<std::uint8_t> image(kPixels * 4);
    for (auto _ : state) {
        for (int i = 0; i < kPixels; ++i) {
            if constexpr (vector) {
                storePixelLanes(&image[i * 4], colors[i]);
            } else {
                storePixelPlain(&image[i * 4], colors[i]);
            }
        }
        benchmark::DoNotOptimize(image.data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(storePixels<false>)->Name("store_pixel/plain");
BENCHMARK(storePixels<true>)->Name("store_pixel/lanes");

// Rays as the row scene's mirrors send them: from points of the row, just in front of its plane,
// in every direction toward the eye's side, against its right-hand ring.
template <bool shortcut>
void torusRays(benchmark::State& state) {
    World world(80, 50);
    const Torus ring({1.2f, 0.4f, 0}, {0, 0, 1}, &world, {{1, 1, 1}, {0, 0, 0}, 0}, 0.4f, 0.1f);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<Vec3> origins;
    std::vector<Vec3> directions;
    while (static_cast<int>(directions.size()) < kPixels) {
        const Vec3 d{unit(random), unit(random), -std::abs(unit(random))};
        if (dot(d, d) > 1.0f || dot(d, d) < 1e-4f) {
            continue;
        }
        origins.push_back({-0.3f + 2.0f * unit(random), 0.15f + 0.85f * unit(random), -0.1f});
        directions.push_back(d * (1.0f / std::sqrt(dot(d, d))));
    }
    for (auto _ : state) {
        for (int i = 0; i < kPixels; ++i) {
            const float t = shortcut ? ring.intersectRay(origins[i], directions[i], 1.0f)
                                     : ring.intersectRayPlain(origins[i], directions[i], 1.0f);
            benchmark::DoNotOptimize(t);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(torusRays<false>)->Name("torus_rays/solver");
BENCHMARK(torusRays<true>)->Name("torus_rays/shortcut");

// The cave's points that a 64 x 64 grid over the screen sees, each the nearest hit of its
// pixel's ray (the sphere round the cave meets every one), in blocks of eight along a row, with
// their rays to the light.
struct CaveShadowRays {
    CaveShadowRays() {
        buildTesselCave(scene);
        scene.aim(tesselCaveEye(3.3), {0, 0, 0});
        std::vector<std::uint8_t> image(320 * 200 * 4);
        renderFrame(scene.world, image.data());
        const World& w = scene.world;
        const Vec3 light = w.shadingLights[0]->position;
        for (int i = 0; i < kPixels; ++i) {
            const float x = -1.0f + static_cast<float>(i % 64) / 32.0f;
            const float y = -1.0f + static_cast<float>(i / 64) / 32.0f;
            const Vec3 d = w.right * x + w.up * y - w.back;
            float nearest = kMiss;
            const SceneObject* surface = nullptr;
            for (int k = 0; k < w.activeCount; ++k) {
                const float t = w.activeObjects[k]->intersectRay(w.eye, d, dot(d, d));
                if (t < nearest) {
                    nearest = t;
                    surface = w.activeObjects[k];
                }
            }
            if (i % 8 == 0) {
                blocks.emplace_back();
            }
            const Vec3 point = w.eye + d * nearest;
            const Vec3 toLight = light - point;
            blocks.back().set(i % 8, surface, point, toLight, dot(toLight, toLight));
        }
    }

    Scene scene;
    std::vector<ShadowRayLanes> blocks;
};

// Width 0: the plain kernel, a pixel at a time; 4 or 8: the lanes.
void caveShadowRays(benchmark::State& state) {
    const int width = laneWidth(state);
    if (width < 0) {
        return;
    }
    CaveShadowRays rays;
    const World& w = rays.scene.world;
    for (auto _ : state) {
        for (const ShadowRayLanes& block : rays.blocks) {
            const int shadowed = width == 0 ? shadowedLanesPlain(w, 0, block, 0xFF)
                                            : shadowedLanesLanes(width, w, 0, block, 0xFF);
            benchmark::DoNotOptimize(shadowed);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(caveShadowRays)->Name("cave_shadow_rays/lanes")->Arg(0)->Arg(4)->Arg(8);

}  // namespace
}  // namespace raytracer::reference
