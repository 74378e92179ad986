// One image of the World: the screen axes from the camera, the per-frame object and light lists,
// then row by row one primary ray per pixel - nearest hit among the objects whose spans cover
// the pixel, halos, shading - stored as blue, green, red bytes, 4 bytes a pixel, the fourth
// left as it was.
#pragma once

#include <cstdint>
#include <span>

#include "raytracer/vec3.h"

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

// The rows of a frame out of order, for several threads. What renderRow starts a row from:
struct RowStart {
    float rowY = 0.0f;
    Vec3 rowRayDir;  // at pixelX = -1
};
// and the column span an object brings into a row, which its prepareRow keeps where the row
// misses its conic.
struct ColumnSpan {
    std::int32_t start = 0;
    std::int32_t end = 0;
};

// After beginFrame, the part of every row that depends on the rows before it, in row order: the
// row's start in rows[row], and the objects' prepareRow, with the span active object i brings
// into the row in spans[row * activeCount + i]. The World then stands after its last row.
void prepareRows(World& world, std::span<RowStart> rows, std::span<ColumnSpan> spans);
// One row on a copy of that World (its objects copies too), from its start and the spans of its
// active objects: the same pixels as renderRow gives it.
void renderRowAt(World& world, int row, const RowStart& start, std::span<const ColumnSpan> spans);

}  // namespace raytracer
