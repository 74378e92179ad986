#include "raytracer/shade_lanes.h"

#include <cstring>

#include "numeric/float_power_lanes.h"
#include "raytracer/float_lanes.h"
#include "raytracer/inv_sqrt_lanes.h"
#include "raytracer/light.h"
#include "raytracer/scene_object.h"
#include "raytracer/shadow_rays.h"
#include "raytracer/world.h"

namespace raytracer {

#if defined(__x86_64__)

namespace {

using lanes::broadcast;
using lanes::Lanes;
using lanes::load;
using lanes::select;

// One store of the whole vector: lane by lane, the compiler goes through a copy of it.
template <int kWidth>
[[gnu::always_inline]] inline void store(typename Lanes<kWidth>::Floats value, float* to) {
    std::memcpy(to, &value, sizeof value);
}

// Three channels or coordinates, a point on each lane.
template <int kWidth>
struct Triple {
    typename Lanes<kWidth>::Floats x, y, z;
};

template <int kWidth>
[[gnu::always_inline]] inline Triple<kWidth> loadTriple(const TripleLanes& from) {
    using Floats = typename Lanes<kWidth>::Floats;
    return {load<Floats>(from.x.data()), load<Floats>(from.y.data()), load<Floats>(from.z.data())};
}

// A float of every lane's surface, `field` of it, gathered in registers: the lanes written one
// by one in memory would be read back before the processor could forward the stores.
template <int kWidth, typename Field>
[[gnu::always_inline]] inline typename Lanes<kWidth>::Floats gather(const LitPoints& points,
                                                                    Field&& field) {
    typename Lanes<kWidth>::Floats value;
#pragma GCC unroll 8
    for (int i = 0; i < kWidth; ++i) {
        value[i] = field(*points.surface[i]);
    }
    return value;
}

template <int kWidth, typename Vector>
[[gnu::always_inline]] inline Triple<kWidth> gatherTriple(const LitPoints& points,
                                                          Vector&& vector) {
    return {gather<kWidth>(points, [&](const SceneObject& s) { return vector(s).x; }),
            gather<kWidth>(points, [&](const SceneObject& s) { return vector(s).y; }),
            gather<kWidth>(points, [&](const SceneObject& s) { return vector(s).z; })};
}

// All ones on the lanes whose bits are set in `bits`.
template <int kWidth>
[[gnu::always_inline]] inline typename Lanes<kWidth>::Mask laneMask(std::uint32_t bits) {
    typename Lanes<kWidth>::Mask mask;
    for (int i = 0; i < kWidth; ++i) {
        mask[i] = -static_cast<std::int32_t>(bits >> i & 1);
    }
    return mask;
}

template <int kWidth>
[[gnu::always_inline]] inline void addDirectLightOn(const World& w, LitPoints& points) {
    using Floats = typename Lanes<kWidth>::Floats;
    using Mask = typename Lanes<kWidth>::Mask;
    const auto point = loadTriple<kWidth>(points.point);
    const auto normal = loadTriple<kWidth>(points.normal);
    const auto color =
        gatherTriple<kWidth>(points, [](const SceneObject& s) -> const Vec3& { return s.color; });
    const auto specular = gatherTriple<kWidth>(
        points, [](const SceneObject& s) -> const Vec3& { return s.specularColor; });
    Triple<kWidth> out{color.x * broadcast<Floats>(w.ambient.x),
                       color.y * broadcast<Floats>(w.ambient.y),
                       color.z * broadcast<Floats>(w.ambient.z)};
    Mask receivesShadows;
#pragma GCC unroll 8
    for (int i = 0; i < kWidth; ++i) {
        receivesShadows[i] = (points.surface[i]->flags & kReceivesShadows) != 0 ? -1 : 0;
    }
    // The shadow rays and the highlights' powers come eight at a time: every lane below kWidth is
    // written before it is read, the others given values once (the powers' past kWidth never
    // read), not cleared for every block.
    alignas(32) std::array<float, 8> exponents;
    alignas(32) std::array<float, 8> cosines;
    alignas(32) std::array<float, 8> highlights;
    ShadowRayLanes rays;
    if constexpr (kWidth < 8) {
        exponents.fill(0.0f);
        cosines.fill(1.0f);
        rays = ShadowRayLanes{};
    }
    store<kWidth>(
        gather<kWidth>(points,
                       [](const SceneObject& s) { return static_cast<float>(s.specularExponent); }),
        exponents.data());
    const Mask held = laneMask<kWidth>(points.lanes);
    rays.surface = points.surface;
    rays.pointX = points.point.x;
    rays.pointY = points.point.y;
    rays.pointZ = points.point.z;
    const Floats zero = broadcast<Floats>(0.0f);
    for (int l = 0; l < w.shadingLightCount; ++l) {
        const Light& light = *w.shadingLights[l];
        // Both tests leave a light out for every point; what addDirectLight works out before
        // them changes nothing.
        if ((light.flags & kLightOn) == 0 ||
            (light.color.x == 0.0f && light.color.y == 0.0f && light.color.z == 0.0f)) {
            continue;
        }
        const Floats toLightX = broadcast<Floats>(light.position.x) - point.x;
        const Floats toLightY = broadcast<Floats>(light.position.y) - point.y;
        const Floats toLightZ = broadcast<Floats>(light.position.z) - point.z;
        const Floats facing = toLightX * normal.x + toLightY * normal.y + toLightZ * normal.z;
        // NaN faces the light, as `facing <= 0` lets it.
        Mask lit = held & ~(facing <= zero);
        if (lanes::noneSet<kWidth>(lit)) {
            continue;
        }
        const Floats distanceSquared =
            toLightX * toLightX + toLightY * toLightY + toLightZ * toLightZ;
        if ((light.flags & kLightCastsShadows) != 0) {
            store<kWidth>(toLightX, rays.toLightX.data());
            store<kWidth>(toLightY, rays.toLightY.data());
            store<kWidth>(toLightZ, rays.toLightZ.data());
            store<kWidth>(distanceSquared, rays.distanceSquared.data());
            const int shadowed =
                shadowedLanes(w, l, rays, lanes::maskBits<kWidth>(lit & receivesShadows));
            if (shadowed != 0) {
                lit &= ~laneMask<kWidth>(static_cast<std::uint32_t>(shadowed));
                if (lanes::noneSet<kWidth>(lit)) {
                    continue;
                }
            }
        }
        const Floats inverseDistance = lanes::invSqrt<kWidth>(distanceSquared);
        const Floats cosine = facing * inverseDistance;
        const Floats falloff = broadcast<Floats>(1.0f) / distanceSquared;
        store<kWidth>(cosine, cosines.data());
        numeric::powerFloatLanes(exponents.data(), cosines.data(), highlights.data());
        const Floats diffuse = cosine * falloff;
        const Floats highlight = load<Floats>(highlights.data()) * falloff;
        const auto channel = [&](Floats out, float lightColor, Floats color, Floats specular) {
            const Floats lighter =
                out + (broadcast<Floats>(lightColor) * color) * diffuse + specular * highlight;
            return select<kWidth>(lit, lighter, out);
        };
        out.x = channel(out.x, light.color.x, color.x, specular.x);
        out.y = channel(out.y, light.color.y, color.y, specular.y);
        out.z = channel(out.z, light.color.z, color.z, specular.z);
    }
    store<kWidth>(out.x, points.out.x.data());
    store<kWidth>(out.y, points.out.y.data());
    store<kWidth>(out.z, points.out.z.data());
}

template <int kWidth>
[[gnu::always_inline]] inline void normalsOn(LitPoints& points) {
    using Floats = typename Lanes<kWidth>::Floats;
    using Mask = typename Lanes<kWidth>::Mask;
    const auto point = loadTriple<kWidth>(points.point);
    const auto centre = gatherTriple<kWidth>(
        points, [](const SceneObject& s) -> const Vec3& { return s.position; });
    const auto axis =
        gatherTriple<kWidth>(points, [](const SceneObject& s) -> const Vec3& { return s.axis; });
    Floats scale;
#pragma GCC unroll 8
    for (int i = 0; i < kWidth; ++i) {
        scale[i] = *points.scale[i];
    }
    const Mask flip = laneMask<kWidth>(points.flipLanes);
    const Mask tube = laneMask<kWidth>(points.tubeLanes);
    const Mask round = laneMask<kWidth>(points.roundLanes);
    const Floats offsetX = point.x - centre.x;
    const Floats offsetY = point.y - centre.y;
    const Floats offsetZ = point.z - centre.z;
    const Floats along = offsetX * axis.x + offsetY * axis.y + offsetZ * axis.z;
    const auto channel = [&](Floats offset, Floats axisPart, std::array<float, 8>& normal) {
        const Floats fromTube = (offset - along * axisPart) * scale;
        const Floats fromSphere = offset * scale;
        const Floats found = select<kWidth>(tube, fromTube, fromSphere);
        const Floats flipped = select<kWidth>(flip, -found, found);
        store<kWidth>(select<kWidth>(round, flipped, load<Floats>(normal.data())), normal.data());
    };
    channel(offsetX, axis.x, points.normal.x);
    channel(offsetY, axis.y, points.normal.y);
    channel(offsetZ, axis.z, points.normal.z);
}

void addDirectLightOnFourLanes(const World& w, LitPoints& points) {
    addDirectLightOn<4>(w, points);
}

[[gnu::target("avx2")]] void addDirectLightOnEightLanes(const World& w, LitPoints& points) {
    addDirectLightOn<8>(w, points);
}

void normalsOnFourLanes(LitPoints& points) {
    normalsOn<4>(points);
}

[[gnu::target("avx2")]] void normalsOnEightLanes(LitPoints& points) {
    normalsOn<8>(points);
}

}  // namespace

void addDirectLightLanes(int width, const World& world, LitPoints& points) {
    if (width == 8) {
        addDirectLightOnEightLanes(world, points);
    } else {
        addDirectLightOnFourLanes(world, points);
    }
}

void normalsLanes(int width, LitPoints& points) {
    if (width == 8) {
        normalsOnEightLanes(points);
    } else {
        normalsOnFourLanes(points);
    }
}

#else

void addDirectLightLanes(int, const World&, LitPoints&) {}
void normalsLanes(int, LitPoints&) {}

#endif

}  // namespace raytracer
