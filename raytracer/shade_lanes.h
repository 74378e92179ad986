// The direct light of a block of hit points at once, a point on each lane: the same operations
// as addDirectLight, in the same order, on every lane, lights in the outer loop, so that every
// point's colour has the bits that addDirectLight gives it for any number of lights.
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

// Up to eight points of surfaces, lane by lane, with what the lights read of their surfaces.
struct LitPoints {
    void hold(int lane, const SceneObject& surface, const Vec3& point, const Vec3& normal,
              const Vec3& out) {
        holdSurface(lane, surface, point, out);
        this->normal.set(lane, normal);
    }
    // The same for a point of a sphere or a tube whose normal normalsLanes is to find, as
    // normalAt has it: offset = point - position, times `scale` for a sphere, less its part
    // along the axis first for a tube, negated where `flip`.
    void holdRound(int lane, const SceneObject& surface, const Vec3& point, const Vec3& out,
                   float scale, bool flip, bool tube) {
        holdSurface(lane, surface, point, out);
        centre.set(lane, surface.position);
        axis.set(lane, surface.axis);
        normalScale[lane] = scale;
        flipNormal[lane] = flip ? -1 : 0;
        tubeNormal[lane] = tube ? -1 : 0;
        roundLanes |= 1U << lane;
    }

    std::array<const SceneObject*, 8> surface{};
    TripleLanes point, normal, out, color, specular;
    alignas(32) std::array<float, 8> exponent{};
    alignas(32) std::array<std::int32_t, 8> receivesShadows{};  // all ones or 0
    TripleLanes centre, axis;
    alignas(32) std::array<float, 8> normalScale{};
    alignas(32) std::array<std::int32_t, 8> flipNormal{}, tubeNormal{};  // all ones or 0
    // Bit i set where lane i holds a point, and where its normal is still to be found; the
    // others are left as they are.
    std::uint32_t lanes = 0;
    std::uint32_t roundLanes = 0;

  private:
    void holdSurface(int lane, const SceneObject& surface, const Vec3& point, const Vec3& out) {
        this->surface[lane] = &surface;
        this->point.set(lane, point);
        this->out.set(lane, out);
        color.set(lane, surface.color);
        specular.set(lane, surface.specularColor);
        exponent[lane] = static_cast<float>(surface.specularExponent);
        receivesShadows[lane] = (surface.flags & kReceivesShadows) != 0 ? -1 : 0;
        lanes |= 1U << lane;
    }
};

// The normals of the lanes of roundLanes, on lanes of `width` (4 or 8, where
// lanes::available(width)), each with normalAt's bits.
void normalsLanes(int width, LitPoints& points);

// points.out = addDirectLight(world, surface, point, normal, out) on every lane of `width` (4 or
// 8, where lanes::available(width)) that holds a point.
void addDirectLightLanes(int width, const World& world, LitPoints& points);

}  // namespace raytracer
