// What a scene program keeps from start-up to the end: its clock and screen, the two image
// buffers, the World with the objects and lights of the scene, the threads that render its
// rows, and the camera.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "display/cpu_clock.h"
#include "display/video_output.h"
#include "raytracer/light.h"
#include "raytracer/row_threads.h"
#include "raytracer/scene_object.h"
#include "raytracer/vec3.h"
#include "raytracer/world.h"

namespace scenes {

inline constexpr int kSlotCount = 25;

struct ProgramState {
    display::CpuClock clock;
    display::DisplayMode display;
    // Display width x height 32-bit pixels: the picture of every mode but the 32-bit ones.
    std::vector<std::uint8_t> frameBuffer;
    // The World's image whenever its grid differs from the display, in rows of the grid's width:
    // display width x height x 16 bytes at 320 x 200, x 4 above, where grids are no larger.
    std::vector<std::uint8_t> gridBuffer;
    std::unique_ptr<raytracer::World> world;
    std::unique_ptr<raytracer::RowThreads> rowThreads;  // DEMO_THREADS of them
    // Filled by the scene's construction; an empty slot is skipped everywhere.
    std::array<std::unique_ptr<raytracer::SceneObject>, kSlotCount> objectSlots;
    std::array<std::unique_ptr<raytracer::Light>, kSlotCount> lightSlots;
    raytracer::Vec3 cameraEye;
    raytracer::Vec3 cameraTarget;
};

// The second pass of a scene's construction: each object, in slot order, is enabled and attached
// again, which moves it to the end of the World's registry, so the registry ends in slot order.
void enableObjectsInSlotOrder(ProgramState& state);

}  // namespace scenes
