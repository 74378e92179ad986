// Tube::intersectRay on lanes, a tube and a ray on each: every value it computes, computed the
// same way, and each of its early misses a mask, so that a lane gives the root the scalar test
// returns or kMiss where it returns early. The masks are the negations of its tests' own
// comparisons, so that a NaN goes on as it does there. The reflected rays put a tube on each
// lane and one ray on all of them; the shadow rays one tube on all and a ray on each.
#pragma once

#include "raytracer/engine_settings.h"
#include "raytracer/float_lanes.h"
#include "raytracer/scene_object.h"
#include "raytracer/tube_ray_lanes.h"

namespace raytracer {

template <int kWidth>
struct TubeParts {
    using Floats = typename lanes::Lanes<kWidth>::Floats;
    Floats positionX, positionY, positionZ, axisX, axisY, axisZ, halfLength, radiusSquared;
};

// The parts of the lanes' tubes, each as `part` takes it from its row of TubeLanes.
template <int kWidth, typename Part>
[[gnu::always_inline]] inline TubeParts<kWidth> tubeParts(const TubeLanes& tubes, Part part) {
    return {part(tubes.positionX),  part(tubes.positionY),    part(tubes.positionZ),
            part(tubes.axisX),      part(tubes.axisY),        part(tubes.axisZ),
            part(tubes.halfLength), part(tubes.radiusSquared)};
}

template <int kWidth>
struct RayParts {
    using Floats = typename lanes::Lanes<kWidth>::Floats;
    Floats originX, originY, originZ, directionX, directionY, directionZ, lengthSquared;
};

#if defined(__x86_64__)

// Needs a file built without errno (-fno-math-errno) for its square root to be one instruction.
template <int kWidth>
[[gnu::always_inline]] inline typename lanes::Lanes<kWidth>::Floats tubeHits(
    const TubeParts<kWidth>& tube, const RayParts<kWidth>& ray) {
    using Floats = typename lanes::Lanes<kWidth>::Floats;
    using Mask = typename lanes::Lanes<kWidth>::Mask;
    const Floats zero = lanes::broadcast<Floats>(0.0f);
    const Floats one = lanes::broadcast<Floats>(1.0f);
    const Floats epsilon = lanes::broadcast<Floats>(kHitEpsilon);
    const Floats negativeEpsilon = lanes::broadcast<Floats>(-kHitEpsilon);
    const Floats miss = lanes::broadcast<Floats>(kMiss);
    const Floats dirX = ray.directionX;
    const Floats dirY = ray.directionY;
    const Floats dirZ = ray.directionZ;
    const Floats alongAxis = dirX * tube.axisX + dirY * tube.axisY + dirZ * tube.axisZ;
    const Floats offsetX = ray.originX - tube.positionX;
    const Floats offsetY = ray.originY - tube.positionY;
    const Floats offsetZ = ray.originZ - tube.positionZ;
    const Floats originAxial = offsetX * tube.axisX + offsetY * tube.axisY + offsetZ * tube.axisZ;

    const Mask ahead = alongAxis > zero;
    const Floats upper = tube.halfLength - originAxial;
    const Floats lower = -tube.halfLength - originAxial;
    const Floats far = lanes::select<kWidth>(ahead, upper, lower);
    const Floats near = lanes::select<kWidth>(ahead, lower, upper);
    const Mask farClear = (ahead & ~(far <= epsilon)) | (~ahead & ~(far >= negativeEpsilon));
    const Floats inverseAlong = one / alongAxis;
    const Floats tMax = far * inverseAlong;
    Floats tMin = near * inverseAlong;
    tMin = lanes::select<kWidth>(tMin < epsilon, epsilon, tMin);

    const Floats a = ray.lengthSquared - alongAxis * alongAxis;
    const Floats b = (dirX * offsetX + dirY * offsetY + dirZ * offsetZ) - alongAxis * originAxial;
    const Floats c = (offsetX * offsetX + offsetY * offsetY + offsetZ * offsetZ) -
                     originAxial * originAxial - tube.radiusSquared;
    const Floats discriminant = b * b - a * c;
    const Floats root = lanes::squareRoot<kWidth>(discriminant);
    const Floats k = one / a;
    const Floats nearRoot = (-b - root) * k;
    const Floats farRoot = (root - b) * k;

    const Mask goesOn = ~(alongAxis == zero) & farClear & ~(a == zero) & ~(discriminant <= zero);
    const Mask nearInside = goesOn & (tMin < nearRoot) & (nearRoot < tMax);
    const Mask farInside = goesOn & (tMin < farRoot) & (farRoot < tMax);
    return lanes::select<kWidth>(nearInside, nearRoot,
                                 lanes::select<kWidth>(farInside, farRoot, miss));
}

#endif

}  // namespace raytracer
