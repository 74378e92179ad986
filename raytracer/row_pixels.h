// A row's pixels, once its objects are prepared and listed: for each pixel, from left to right,
// the nearest hit among the row's objects, then the halos, the shading of the hit and the store.
// The plain loop takes one ray at a time. The lanes take four or eight neighbouring pixels at a
// time through the ray's set-up, the primary tests of spheres, tubes and tori (their quartics
// four at a time), the search, the halos and the shading's lights, with the same IEEE operations
// in the same order on every lane as the plain loop, the objects' intersectPixel, nearestHit, the
// halo kernels and addDirectLight, so every pixel has the same bits; normals and reflections stay
// one pixel at a time as the plain loop has them.
#pragma once

#include "raytracer/engine_settings.h"
#include "raytracer/scene_object.h"
#include "raytracer/world.h"

namespace raytracer {

// The dispatcher: on lanes of up to world.rowLanes where the processor has them and every object
// of the row is of a kind they know, else the plain loop.
void renderRowPixels(World& world);
void renderRowPixelsPlain(World& world);
// False, having rendered nothing, where the row cannot go on lanes of `width` (4 or 8).
bool renderRowPixelsLanes(World& world, int width);

// Front to back by depthKey; the search ends once the best hit is nearer than the next key.
// Answers the hit's index in activeObjects, or -1, and its parameter in `nearestT`;
// hitOf(k, object) gives the primary hit parameter of row object k for the current pixel, with
// every effect of its intersectPixel. With the keys in order, an object the row leaves out
// would only have ended the search, which the next object's key, no smaller, ends as well.
template <typename HitOf>
[[gnu::always_inline]] inline int nearestHit(const World& w, float& nearestT, HitOf&& hitOf) {
    int nearest = -1;
    for (int k = 0; k < w.rowObjectCount; ++k) {
        const int i = w.rowObjects[k];
        SceneObject& object = *w.activeObjects[i];
        if (nearest >= 0 && nearestT < object.depthKey) {
            break;
        }
        if (object.rowState == 0 || w.column < object.testStart || w.column >= object.testEnd) {
            continue;
        }
        const float t = hitOf(k, object);
        if (nearest < 0 ? t < kFarLimit : t < nearestT) {
            nearest = i;
            nearestT = t;
        }
    }
    return nearest;
}

// The colour of the current pixel, whose ray is in the World, from its nearest hit and its
// colour before shading (haloColorPlain's): that plus the hit's shading.
Vec3 shadePixel(World& world, int hit, float t, Vec3 color);

}  // namespace raytracer
