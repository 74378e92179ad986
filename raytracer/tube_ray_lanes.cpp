#include "raytracer/tube_ray_lanes.h"

#include <cstring>
#include <typeinfo>

#include "raytracer/engine_settings.h"
#include "raytracer/float_lanes.h"
#include "raytracer/scene_object.h"
#include "raytracer/tube.h"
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

// Tube::intersectRay on every lane: each value it computes, computed the same way, and each of
// its early misses a mask, so that a lane gives the root the scalar test returns or kMiss where
// it returns early. The masks are the negations of its tests' own comparisons, so that a NaN
// goes on as it does there.
template <int kWidth>
[[gnu::always_inline]] inline void raysOnLanes(const TubeLanes& tubes, const Vec3& origin,
                                               const Vec3& direction, float lengthSquared,
                                               float* t) {
    using Floats = typename lanes::Lanes<kWidth>::Floats;
    using Mask = typename lanes::Lanes<kWidth>::Mask;
    const Floats dirX = lanes::broadcast<Floats>(direction.x);
    const Floats dirY = lanes::broadcast<Floats>(direction.y);
    const Floats dirZ = lanes::broadcast<Floats>(direction.z);
    const Floats originX = lanes::broadcast<Floats>(origin.x);
    const Floats originY = lanes::broadcast<Floats>(origin.y);
    const Floats originZ = lanes::broadcast<Floats>(origin.z);
    const Floats dd = lanes::broadcast<Floats>(lengthSquared);
    const Floats zero = lanes::broadcast<Floats>(0.0f);
    const Floats one = lanes::broadcast<Floats>(1.0f);
    const Floats epsilon = lanes::broadcast<Floats>(kHitEpsilon);
    const Floats negativeEpsilon = lanes::broadcast<Floats>(-kHitEpsilon);
    const Floats miss = lanes::broadcast<Floats>(kMiss);
    for (int i = 0; i < tubes.count; i += kWidth) {
        const Floats axisX = lanes::load<Floats>(&tubes.axisX[i]);
        const Floats axisY = lanes::load<Floats>(&tubes.axisY[i]);
        const Floats axisZ = lanes::load<Floats>(&tubes.axisZ[i]);
        const Floats halfLength = lanes::load<Floats>(&tubes.halfLength[i]);
        const Floats alongAxis = dirX * axisX + dirY * axisY + dirZ * axisZ;
        const Floats offsetX = originX - lanes::load<Floats>(&tubes.positionX[i]);
        const Floats offsetY = originY - lanes::load<Floats>(&tubes.positionY[i]);
        const Floats offsetZ = originZ - lanes::load<Floats>(&tubes.positionZ[i]);
        const Floats originAxial = offsetX * axisX + offsetY * axisY + offsetZ * axisZ;

        const Mask ahead = alongAxis > zero;
        const Floats upper = halfLength - originAxial;
        const Floats lower = -halfLength - originAxial;
        const Floats far = lanes::select<kWidth>(ahead, upper, lower);
        const Floats near = lanes::select<kWidth>(ahead, lower, upper);
        const Mask farClear = (ahead & ~(far <= epsilon)) | (~ahead & ~(far >= negativeEpsilon));
        const Floats inverseAlong = one / alongAxis;
        const Floats tMax = far * inverseAlong;
        Floats tMin = near * inverseAlong;
        tMin = lanes::select<kWidth>(tMin < epsilon, epsilon, tMin);

        const Floats a = dd - alongAxis * alongAxis;
        const Floats b =
            (dirX * offsetX + dirY * offsetY + dirZ * offsetZ) - alongAxis * originAxial;
        const Floats c = (offsetX * offsetX + offsetY * offsetY + offsetZ * offsetZ) -
                         originAxial * originAxial - lanes::load<Floats>(&tubes.radiusSquared[i]);
        const Floats discriminant = b * b - a * c;
        const Floats root = lanes::squareRoot<kWidth>(discriminant);
        const Floats k = one / a;
        const Floats nearRoot = (-b - root) * k;
        const Floats farRoot = (root - b) * k;

        const Mask goesOn =
            ~(alongAxis == zero) & farClear & ~(a == zero) & ~(discriminant <= zero);
        const Mask nearInside = goesOn & (tMin < nearRoot) & (nearRoot < tMax);
        const Mask farInside = goesOn & (tMin < farRoot) & (farRoot < tMax);
        const Floats answer = lanes::select<kWidth>(
            nearInside, nearRoot, lanes::select<kWidth>(farInside, farRoot, miss));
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
