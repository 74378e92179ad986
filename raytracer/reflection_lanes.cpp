#include "raytracer/reflection_lanes.h"

#include <array>
#include <bit>
#include <cstring>
#include <span>
#include <typeinfo>

#include "raytracer/float_lanes.h"
#include "raytracer/quartic_queue.h"
#include "raytracer/scene_object.h"
#include "raytracer/torus.h"
#include "raytracer/tube_hit_lanes.h"
#include "raytracer/world.h"

namespace raytracer {

#if defined(__x86_64__)

namespace {

template <int kWidth>
struct MirrorRays {
    using Floats = typename lanes::Lanes<kWidth>::Floats;

    // The lanes' rays, reflected as reflectedDirection does it.
    [[gnu::always_inline]] MirrorRays(const LitPoints& points, const TripleLanes& directions,
                                      ReflectedHits& hits) {
        const Floats dirX = lanes::load<Floats>(directions.x.data());
        const Floats dirY = lanes::load<Floats>(directions.y.data());
        const Floats dirZ = lanes::load<Floats>(directions.z.data());
        const Floats normalX = lanes::load<Floats>(points.normal.x.data());
        const Floats normalY = lanes::load<Floats>(points.normal.y.data());
        const Floats normalZ = lanes::load<Floats>(points.normal.z.data());
        const Floats twice =
            lanes::broadcast<Floats>(2.0f) * (dirX * normalX + dirY * normalY + dirZ * normalZ);
        ray = {lanes::load<Floats>(points.point.x.data()),
               lanes::load<Floats>(points.point.y.data()),
               lanes::load<Floats>(points.point.z.data()),
               dirX - twice * normalX,
               dirY - twice * normalY,
               dirZ - twice * normalZ,
               lanes::broadcast<Floats>(1.0f)};
        std::memcpy(hits.direction.x.data(), &ray.directionX, sizeof(Floats));
        std::memcpy(hits.direction.y.data(), &ray.directionY, sizeof(Floats));
        std::memcpy(hits.direction.z.data(), &ray.directionZ, sizeof(Floats));
    }

    Vec3 origin(int lane) const {
        return {ray.originX[lane], ray.originY[lane], ray.originZ[lane]};
    }
    Vec3 direction(int lane) const {
        return {ray.directionX[lane], ray.directionY[lane], ray.directionZ[lane]};
    }

    RayParts<kWidth> ray;
};

// The torus's answers for the lanes among `open`: kMiss where its shortcut knows it, else the
// lane's quartic queued, tagged by where its nearest root goes.
template <int kWidth, typename Queue>
[[gnu::always_inline]] inline void torusRays(const Torus& torus, const MirrorRays<kWidth>& rays,
                                             int open, int tag, Queue& quartics) {
    for (; open != 0; open &= open - 1) {
        const int lane = std::countr_zero(static_cast<unsigned>(open));
        const Vec3 origin = rays.origin(lane);
        const Vec3 direction = rays.direction(lane);
        if (!torus.raySkipsTheQuartic(origin, direction, 1.0f)) {
            quartics.push(torus.rayQuartic(origin, direction, 1.0f), tag + lane);
        }
    }
}

template <int kWidth>
[[gnu::always_inline]] inline void searchOnLanes(const World& world, const LitPoints& points,
                                                 const int* surfaces, const TripleLanes& directions,
                                                 std::uint32_t mirrors, ReflectedHits& hits) {
    using Floats = typename lanes::Lanes<kWidth>::Floats;
    using Mask = typename lanes::Lanes<kWidth>::Mask;
    const MirrorRays<kWidth> rays(points, directions, hits);
    // Each lane's surface, the one object its search leaves out.
    Mask surface;
    std::memcpy(&surface, surfaces, sizeof surface);
    Mask lane;
    for (int l = 0; l < kWidth; ++l) {
        lane[l] = 1 << l;
    }
    const Mask live = (lane & lanes::broadcast<Mask>(static_cast<int>(mirrors))) != 0;
    const Floats miss = lanes::broadcast<Floats>(kMiss);
    // Every object's answers first, the tori's quartics solved together whichever torus they
    // are of, then the nearest in nearestReflected's order: an answer reads nothing but its ray
    // and its object, so the order they are found in changes none. An object that no lane
    // tests keeps kMiss on every lane, which is never nearer.
    std::array<Floats, kRegistrySize> t;
    QuarticQueue quartics([&t](int tag, const QuarticRoots& answer) {
        t[tag / kWidth][tag % kWidth] =
            Torus::nearestRoot(std::span<const double>(answer.roots.data(), answer.count));
    });
    for (int i = 0; i < world.activeCount; ++i) {
        t[i] = miss;
        const SceneObject& candidate = *world.activeObjects[i];
        if ((candidate.flags & kNotReflected) != 0) {
            continue;
        }
        const int open = lanes::maskBits<kWidth>(live & (surface != lanes::broadcast<Mask>(i)));
        if (open == 0) {
            continue;
        }
        const int tubeLane = world.tubeLanes.laneOf[i];
        if (tubeLane >= 0) {
            const auto tube = tubeParts<kWidth>(world.tubeLanes, [tubeLane](const auto& part) {
                return lanes::broadcast<Floats>(part[tubeLane]);
            });
            t[i] = tubeHits<kWidth>(tube, rays.ray);
        } else if (typeid(candidate) == typeid(Torus)) {
            torusRays<kWidth>(static_cast<const Torus&>(candidate), rays, open, i * kWidth,
                              quartics);
        } else {
            for (int bits = open; bits != 0; bits &= bits - 1) {
                const int l = std::countr_zero(static_cast<unsigned>(bits));
                t[i][l] = candidate.intersectRay(rays.origin(l), rays.direction(l), 1.0f);
            }
        }
    }
    quartics.finish();
    Mask nearest = lanes::broadcast<Mask>(-1);
    Floats nearestT = miss;
    for (int i = 0; i < world.activeCount; ++i) {
        const Mask better = live & (surface != lanes::broadcast<Mask>(i)) & (t[i] < nearestT);
        nearest = (lanes::broadcast<Mask>(i) & better) | (nearest & ~better);
        nearestT = lanes::select<kWidth>(better, t[i], nearestT);
    }
    for (int l = 0; l < kWidth; ++l) {
        if ((mirrors >> l & 1) != 0) {
            hits.nearest[l] = nearest[l];
            hits.nearestT[l] = nearestT[l];
        }
    }
}

void searchOnFourLanes(const World& world, const LitPoints& points, const int* surfaces,
                       const TripleLanes& directions, std::uint32_t mirrors, ReflectedHits& hits) {
    searchOnLanes<4>(world, points, surfaces, directions, mirrors, hits);
}

[[gnu::target("avx2")]] void searchOnEightLanes(const World& world, const LitPoints& points,
                                                const int* surfaces, const TripleLanes& directions,
                                                std::uint32_t mirrors, ReflectedHits& hits) {
    searchOnLanes<8>(world, points, surfaces, directions, mirrors, hits);
}

}  // namespace

void reflectedHitsLanes(int width, const World& world, const LitPoints& points, const int* surfaces,
                        const TripleLanes& directions, std::uint32_t mirrors, ReflectedHits& hits) {
    if (width == 8) {
        searchOnEightLanes(world, points, surfaces, directions, mirrors, hits);
    } else {
        searchOnFourLanes(world, points, surfaces, directions, mirrors, hits);
    }
}

#else

void reflectedHitsLanes(int, const World&, const LitPoints&, const int*, const TripleLanes&,
                        std::uint32_t, ReflectedHits&) {}

#endif

}  // namespace raytracer
