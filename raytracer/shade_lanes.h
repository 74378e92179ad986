// The normals and the ambient and direct light of a block of hit points at once, a point on each
// lane: the same operations as normalAt and addDirectLight, in the same order, on every lane,
// lights in the outer loop, so that every point's colour has the bits that addDirectLight gives
// it for any number of lights.
#pragma once

#include <array>
#include <cstdint>

#include "raytracer/scene_object.h"
#include "raytracer/vec3.h"

namespace raytracer {

struct World;

// Three coordinates or channels of up to eight points, lane by lane.
struct TripleLanes {
    void set(int lane, const Vec3& value) {
        x[lane] = value.x;
        y[lane] = value.y;
        z[lane] = value.z;
    }
    Vec3 at(int lane) const { return {x[lane], y[lane], z[lane]}; }

    alignas(32) std::array<float, 8> x{}, y{}, z{};
};

// Up to eight points of surfaces, lane by lane. Each lane's surface and scale point at an object
// whether the lane holds a point or not, so that the kernels read every lane's without a test;
// every other lane's member is read only where it holds a point. The caller sets the points.
struct LitPoints {
    // No lane held, every lane's surface `any`.
    void clear(const SceneObject& any) {
        surface.fill(&any);
        scale.fill(&any.color.x);
        lanes = roundLanes = flipLanes = tubeLanes = 0;
    }
    void hold(int lane, const SceneObject& surface, const Vec3& normal) {
        this->surface[lane] = &surface;
        this->normal.set(lane, normal);
        lanes |= 1U << lane;
    }
    // A point of a sphere or a tube whose normal normalsLanes is to find, as normalAt has it:
    // offset = point - position, less its part along the axis for a tube, times `scale`,
    // negated where `flip`.
    void holdRound(int lane, const SceneObject& surface, const float& scale, bool flip, bool tube) {
        this->surface[lane] = &surface;
        this->scale[lane] = &scale;
        const std::uint32_t bit = 1U << lane;
        lanes |= bit;
        roundLanes |= bit;
        flipLanes |= flip ? bit : 0U;
        tubeLanes |= tube ? bit : 0U;
    }

    std::array<const SceneObject*, 8> surface{};
    std::array<const float*, 8> scale{};
    TripleLanes point, normal, out;
    // Bit i set where lane i holds a point; where its normal is still to be found, and how.
    std::uint32_t lanes = 0;
    std::uint32_t roundLanes = 0;
    std::uint32_t flipLanes = 0;
    std::uint32_t tubeLanes = 0;
};

// The normals of the lanes of roundLanes, on lanes of `width` (4 or 8, where
// lanes::available(width)), each with normalAt's bits.
void normalsLanes(int width, LitPoints& points);

// points.out = addDirectLight(world, surface, point, normal, surface.color * world.ambient) on
// every lane of `width` (4 or 8, where lanes::available(width)) that holds a point; the other
// lanes' of no meaning.
void addDirectLightLanes(int width, const World& world, LitPoints& points);

}  // namespace raytracer
