#include "raytracer/shadow_rays.h"

#include <bit>
#include <cstdint>

#include "raytracer/float_lanes.h"
#include "raytracer/scene_object.h"
#include "raytracer/tube_hit_lanes.h"
#include "raytracer/world.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace raytracer {

namespace {

#if defined(__x86_64__)

constexpr int kAllLanes = 0xFF;

// The lanes among `open` whose rays `occluder`'s own test blocks, lane by lane.
int blockedLanes(const SceneObject& occluder, const ShadowRayLanes& rays, int open) {
    int blocked = 0;
    for (; open != 0; open &= open - 1) {
        const int lane = std::countr_zero(static_cast<unsigned>(open));
        if (occluder.intersectRay(rays.pointAt(lane), rays.toLightAt(lane),
                                  rays.distanceSquared[lane]) < 1.0f) {
            blocked |= 1 << lane;
        }
    }
    return blocked;
}

// The lanes whose surface is `object`.
int lanesOnSurface(const ShadowRayLanes& rays, const SceneObject& object) {
    int on = 0;
    for (int lane = 0; lane < 8; ++lane) {
        on |= rays.surface[lane] == &object ? 1 << lane : 0;
    }
    return on;
}

template <int kWidth>
struct DoubleLanes {
    using Doubles [[gnu::vector_size(kWidth * 8)]] = double;
    // What comparisons of Doubles give: all ones where true.
    using Mask [[gnu::vector_size(kWidth * 8)]] = std::int64_t;
};

// The rays' parts in double, as ShadowCone::Ray holds them, kWidth lanes (2 or 4) a vector.
template <int kWidth>
struct ConeRays {
    static constexpr int kVectors = 8 / kWidth;
    using Doubles = typename DoubleLanes<kWidth>::Doubles;
    using Mask = typename DoubleLanes<kWidth>::Mask;
    using Floats = typename lanes::Lanes<kWidth>::Floats;

    [[gnu::always_inline]] explicit ConeRays(const ShadowRayLanes& rays) {
#pragma GCC unroll 4
        for (int v = 0; v < kVectors; ++v) {
            x[v] = widened(rays.toLightX, v);
            y[v] = widened(rays.toLightY, v);
            z[v] = widened(rays.toLightZ, v);
            lengthSquared[v] = widened(rays.distanceSquared, v);
        }
    }
    [[gnu::always_inline]] static Doubles widened(const std::array<float, 8>& part, int v) {
        return __builtin_convertvector(lanes::load<Floats>(&part[v * kWidth]), Doubles);
    }

    // ShadowCone::clears on every lane, lane i's answer in bit i: its operations in its order,
    // the mask of each comparison true where the scalar one is, NaN included.
    [[gnu::always_inline]] int cleared(const ShadowCone& cone) const {
        const Doubles offsetX = lanes::broadcast<Doubles>(cone.offsetX);
        const Doubles offsetY = lanes::broadcast<Doubles>(cone.offsetY);
        const Doubles offsetZ = lanes::broadcast<Doubles>(cone.offsetZ);
        const Doubles outside = lanes::broadcast<Doubles>(cone.outsideSquared);
        const Doubles longest = lanes::broadcast<Doubles>(cone.longestSquared);
        const Doubles zero = lanes::broadcast<Doubles>(0.0);
        int bits = 0;
#pragma GCC unroll 4
        for (int v = 0; v < kVectors; ++v) {
            const Doubles s = x[v] * offsetX + y[v] * offsetY + z[v] * offsetZ;
            const Mask clear = (lengthSquared[v] <= longest) &
                               ((s <= zero) | (s * s < lengthSquared[v] * outside));
            bits |= signBits(clear) << (v * kWidth);
        }
        return bits;
    }
    // Lane i's sign bit in bit i: four lanes read as two halves, whose sign bits SSE2 reads.
    [[gnu::always_inline]] static int signBits(Mask mask) {
        if constexpr (kWidth == 4) {
            return ConeRays<2>::signBits(__builtin_shufflevector(mask, mask, 0, 1)) |
                   ConeRays<2>::signBits(__builtin_shufflevector(mask, mask, 2, 3)) << 2;
        } else {
            return _mm_movemask_pd(reinterpret_cast<__m128d>(mask));
        }
    }

    Doubles x[kVectors];
    Doubles y[kVectors];
    Doubles z[kVectors];
    Doubles lengthSquared[kVectors];
};

// The rays as a tube's lanes read them, kWidth lanes (4 or 8) a vector.
template <int kWidth>
struct TubeShadowRays {
    static constexpr int kVectors = 8 / kWidth;
    using Floats = typename lanes::Lanes<kWidth>::Floats;

    [[gnu::always_inline]] explicit TubeShadowRays(const ShadowRayLanes& rays) {
#pragma GCC unroll 4
        for (int v = 0; v < kVectors; ++v) {
            const int first = v * kWidth;
            parts[v] = {lanes::load<Floats>(&rays.pointX[first]),
                        lanes::load<Floats>(&rays.pointY[first]),
                        lanes::load<Floats>(&rays.pointZ[first]),
                        lanes::load<Floats>(&rays.toLightX[first]),
                        lanes::load<Floats>(&rays.toLightY[first]),
                        lanes::load<Floats>(&rays.toLightZ[first]),
                        lanes::load<Floats>(&rays.distanceSquared[first])};
        }
    }

    // The lanes whose rays the tube on lane `lane` of `tubes` blocks: its intersectRay below 1.
    [[gnu::always_inline]] int blocked(const TubeLanes& tubes, int lane) const {
        const auto tube = tubeParts<kWidth>(
            tubes, [lane](const auto& part) { return lanes::broadcast<Floats>(part[lane]); });
        const Floats one = lanes::broadcast<Floats>(1.0f);
        int bits = 0;
#pragma GCC unroll 4
        for (int v = 0; v < kVectors; ++v) {
            bits |= lanes::maskBits<kWidth>(tubeHits<kWidth>(tube, parts[v]) < one) << (v * kWidth);
        }
        return bits;
    }

    RayParts<kWidth> parts[kVectors];
};

// Object by object over the block where inShadow goes lane by lane, each object's cone for
// every lane at once, and a tube's own test too: a lane's answer is an OR over the objects of
// tests that read nothing but the ray and the object, so neither the order nor leaving out the
// lanes already in shadow changes it. kWidth floats (4 or 8) a vector, half as many doubles.
template <int kWidth>
[[gnu::always_inline]] inline int shadowedOnLanes(const World& world, int lightIndex,
                                                  const ShadowRayLanes& rays, int lanes) {
    const ConeRays<kWidth / 2> coneRays(rays);
    const auto& cones = world.shadowCones[lightIndex];
    // Every cone first: they do not wait on one another, nor on a branch.
    std::array<int, kRegistrySize> open;
    for (int i = 0; i < world.activeCount; ++i) {
        open[i] = world.shortcutsEnabled ? lanes & ~coneRays.cleared(cones[i]) : lanes;
    }
    const TubeShadowRays<kWidth> tubeRays(rays);
    int shadowed = 0;
    for (int i = 0; i < world.activeCount && shadowed != lanes; ++i) {
        int unknown = open[i] & ~shadowed;
        if (unknown == 0) {
            continue;
        }
        const SceneObject& occluder = *world.activeObjects[i];
        if ((occluder.flags & kCastsNoShadow) != 0) {
            continue;
        }
        if ((occluder.flags & kSelfShadowing) == 0) {
            unknown &= ~lanesOnSurface(rays, occluder);
        }
        const int tubeLane = world.tubeLanes.laneOf[i];
        if (tubeLane >= 0) {
            shadowed |= unknown & tubeRays.blocked(world.tubeLanes, tubeLane);
        } else {
            shadowed |= blockedLanes(occluder, rays, unknown);
        }
    }
    return shadowed;
}

int shadowedOnFourLanes(const World& world, int lightIndex, const ShadowRayLanes& rays, int lanes) {
    return shadowedOnLanes<4>(world, lightIndex, rays, lanes);
}

[[gnu::target("avx2")]] int shadowedOnEightLanes(const World& world, int lightIndex,
                                                 const ShadowRayLanes& rays, int lanes) {
    return shadowedOnLanes<8>(world, lightIndex, rays, lanes);
}

int clearedOnFourLanes(const ShadowCone& cone, const ShadowRayLanes& rays) {
    return ConeRays<2>(rays).cleared(cone);
}

[[gnu::target("avx2")]] int clearedOnEightLanes(const ShadowCone& cone,
                                                const ShadowRayLanes& rays) {
    return ConeRays<4>(rays).cleared(cone);
}

#endif

}  // namespace

// An object whose cone clears the ray would not block it either.
// (The tubes' lanes, which answer every tube at once, cost more here than the cones, which
// clear most tubes with a few products and predictable branches.)
bool inShadow(const World& world, int lightIndex, const SceneObject* surface, const Vec3& point,
              const Vec3& toLight, float distanceSquared) {
    const bool selfShadowing = (surface->flags & kSelfShadowing) != 0;
    const auto& cones = world.shadowCones[lightIndex];
    const ShadowCone::Ray ray(toLight, distanceSquared);
    for (int i = 0; i < world.activeCount; ++i) {
        if (world.shortcutsEnabled && cones[i].clears(ray)) {
            continue;
        }
        const SceneObject* occluder = world.activeObjects[i];
        if ((occluder->flags & kCastsNoShadow) != 0 || (occluder == surface && !selfShadowing)) {
            continue;
        }
        if (occluder->intersectRay(point, toLight, distanceSquared) < 1.0f) {
            return true;
        }
    }
    return false;
}

int shadowedLanesPlain(const World& world, int lightIndex, const ShadowRayLanes& rays, int lanes) {
    int shadowed = 0;
    for (int i = 0; i < 8; ++i) {
        if ((lanes & (1 << i)) == 0) {
            continue;
        }
        if (inShadow(world, lightIndex, rays.surface[i], rays.pointAt(i), rays.toLightAt(i),
                     rays.distanceSquared[i])) {
            shadowed |= 1 << i;
        }
    }
    return shadowed;
}

int clearedLanesPlain(const ShadowCone& cone, const ShadowRayLanes& rays) {
    int cleared = 0;
    for (int i = 0; i < 8; ++i) {
        if (cone.clears({rays.toLightAt(i), rays.distanceSquared[i]})) {
            cleared |= 1 << i;
        }
    }
    return cleared;
}

#if defined(__x86_64__)

int shadowedLanesLanes(int width, const World& world, int lightIndex, const ShadowRayLanes& rays,
                       int lanes) {
    lanes &= kAllLanes;
    return width == 8 ? shadowedOnEightLanes(world, lightIndex, rays, lanes)
                      : shadowedOnFourLanes(world, lightIndex, rays, lanes);
}

int clearedLanesLanes(int width, const ShadowCone& cone, const ShadowRayLanes& rays) {
    return width == 8 ? clearedOnEightLanes(cone, rays) : clearedOnFourLanes(cone, rays);
}

#else

int shadowedLanesLanes(int, const World& world, int lightIndex, const ShadowRayLanes& rays,
                       int lanes) {
    return shadowedLanesPlain(world, lightIndex, rays, lanes);
}

int clearedLanesLanes(int, const ShadowCone& cone, const ShadowRayLanes& rays) {
    return clearedLanesPlain(cone, rays);
}

#endif

int shadowedLanes(const World& world, int lightIndex, const ShadowRayLanes& rays, int lanes) {
    static const int width = lanes::widest();
    if (width == 0) {
        return shadowedLanesPlain(world, lightIndex, rays, lanes);
    }
    return shadowedLanesLanes(width, world, lightIndex, rays, lanes);
}

}  // namespace raytracer
