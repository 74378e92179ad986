// One image of the World: the screen axes from the camera, the per-frame object and light lists,
// then row by row one primary ray per pixel - nearest hit among the objects whose spans cover
// the pixel, halos, shading - stored as blue, green, red bytes, 4 bytes a pixel, the fourth
// left as it was.
#pragma once

#include <cstdint>

namespace raytracer {

struct World;

// Renders world.width x world.height pixels into `destination` (room for 4 bytes each). A grid
// of no rows is not rendered.
void renderFrame(World& world, std::uint8_t* destination);

// The same in steps: beginFrame, then renderRow (rows in order from 0) until it answers true for
// the last row, then endFrame. Nothing may change the World between the steps of a frame.
void beginFrame(World& world, std::uint8_t* destination);
bool renderRow(World& world);
void endFrame(World& world);

}  // namespace raytracer
