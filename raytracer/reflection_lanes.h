// The first reflected rays of a block of mirror points, searched together: each lane's ray
// reflected as addReflection reflects it, then every active object against all the lanes' rays,
// in nearestReflected's order and by its rules, so that each lane has the object and parameter
// nearestReflected finds for it. A tube meets the rays on lanes (tubeHits), a torus's rays that
// its shortcut does not settle have their quartics solved four at a time, any other object tests
// the rays one by one.
//
// Searching every lane before any lane's recursive shading changes nothing: the search reads the
// frame's lists (activeObjects, tubeLanes), the objects' placements and shortcutsEnabled, none
// of which shading writes; shading reads what differs from pixel to pixel (depthLeft, a tube's
// innerHit in its normal), which the search neither reads nor writes. So the caller shades the
// lanes after it, each with its own depthLeft and wall sides, by addSeenReflection.
#pragma once

#include <array>
#include <cstdint>

#include "raytracer/shade_lanes.h"

namespace raytracer {

struct World;

struct ReflectedHits {
    TripleLanes direction;                      // each lane's reflected ray
    std::array<std::int32_t, 8> nearest;        // the active object it meets first, -1 for none
    alignas(32) std::array<float, 8> nearestT;  // its parameter, kMiss for none
};

// For each lane i among the set bits of `mirrors`, below `width` (4 or 8, where
// lanes::available(width)): the unit ray directions.at(i) reflected at points.point.at(i) by
// points.normal.at(i) of activeObjects[surfaces[i]], and what nearestReflected answers for it.
void reflectedHitsLanes(int width, const World& world, const LitPoints& points, const int* surfaces,
                        const TripleLanes& directions, std::uint32_t mirrors, ReflectedHits& hits);

}  // namespace raytracer
