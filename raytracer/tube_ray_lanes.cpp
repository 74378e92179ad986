#include "raytracer/tube_ray_lanes.h"

#include <cstring>
#include <typeinfo>

#include "raytracer/float_lanes.h"
#include "raytracer/scene_object.h"
#include "raytracer/tube.h"
#include "raytracer/tube_hit_lanes.h"
#include "raytracer/world.h"

namespace raytracer {

void fillTubeLanes(World& world) {
    TubeLanes& lanes = world.tubeLanes;
    lanes.count = 0;
    lanes.laneOf.fill(-1);
    for (int i = 0; i < world.activeCount; ++i) {
        const SceneObject& object = *world.activeObjects[i];
        if (typeid(object) != typeid(Tube)) {
            continue;
        }
        const Tube& tube = static_cast<const Tube&>(object);
        const int lane = lanes.count++;
        lanes.objectIndex[lane] = i;
        lanes.laneOf[i] = lane;
        lanes.positionX[lane] = tube.position.x;
        lanes.positionY[lane] = tube.position.y;
        lanes.positionZ[lane] = tube.position.z;
        lanes.axisX[lane] = tube.axis.x;
        lanes.axisY[lane] = tube.axis.y;
        lanes.axisZ[lane] = tube.axis.z;
        lanes.halfLength[lane] = tube.halfLength;
        lanes.radiusSquared[lane] = tube.tubeRadiusSquared;
    }
}

void tubeRaysPlain(const World& world, const Vec3& origin, const Vec3& direction,
                   float directionLengthSquared, float* t) {
    const TubeLanes& lanes = world.tubeLanes;
    for (int lane = 0; lane < lanes.count; ++lane) {
        t[lane] = world.activeObjects[lanes.objectIndex[lane]]->intersectRay(
            origin, direction, directionLengthSquared);
    }
}

#if defined(__x86_64__)

namespace {

// A ray on every tube's lane.
template <int kWidth>
[[gnu::always_inline]] inline void raysOnLanes(const TubeLanes& tubes, const Vec3& origin,
                                               const Vec3& direction, float lengthSquared,
                                               float* t) {
    using Floats = typename lanes::Lanes<kWidth>::Floats;
    const RayParts<kWidth> ray{
        lanes::broadcast<Floats>(origin.x),     lanes::broadcast<Floats>(origin.y),
        lanes::broadcast<Floats>(origin.z),     lanes::broadcast<Floats>(direction.x),
        lanes::broadcast<Floats>(direction.y),  lanes::broadcast<Floats>(direction.z),
        lanes::broadcast<Floats>(lengthSquared)};
    for (int i = 0; i < tubes.count; i += kWidth) {
        const auto tube = tubeParts<kWidth>(
            tubes, [i](const auto& part) { return lanes::load<Floats>(&part[i]); });
        const Floats answer = tubeHits<kWidth>(tube, ray);
        std::memcpy(t + i, &answer, sizeof answer);
    }
}

void raysOnFourLanes(const TubeLanes& lanes, const Vec3& origin, const Vec3& direction,
                     float lengthSquared, float* t) {
    raysOnLanes<4>(lanes, origin, direction, lengthSquared, t);
}

[[gnu::target("avx2")]] void raysOnEightLanes(const TubeLanes& lanes, const Vec3& origin,
                                              const Vec3& direction, float lengthSquared,
                                              float* t) {
    raysOnLanes<8>(lanes, origin, direction, lengthSquared, t);
}

}  // namespace

void tubeRaysLanes(int width, const TubeLanes& lanes, const Vec3& origin, const Vec3& direction,
                   float directionLengthSquared, float* t) {
    if (width == 8) {
        raysOnEightLanes(lanes, origin, direction, directionLengthSquared, t);
    } else {
        raysOnFourLanes(lanes, origin, direction, directionLengthSquared, t);
    }
}

#else

void tubeRaysLanes(int, const TubeLanes&, const Vec3&, const Vec3&, float, float*) {}

#endif

void tubeRays(const World& world, const Vec3& origin, const Vec3& direction,
              float directionLengthSquared, float* t) {
    static const int width = lanes::widest();
    if (width == 0) {
        tubeRaysPlain(world, origin, direction, directionLengthSquared, t);
    } else {
        tubeRaysLanes(width, world.tubeLanes, origin, direction, directionLengthSquared, t);
    }
}

}  // namespace raytracer
