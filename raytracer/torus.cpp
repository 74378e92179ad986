#include "raytracer/torus.h"

#include <array>
#include <cmath>

#include "raytracer/engine_settings.h"
#include "raytracer/fast_inv_sqrt.h"
#include "raytracer/quartic.h"
#include "raytracer/world.h"

namespace raytracer {

namespace {

// The smallest root above kHitEpsilon, or kMiss.
float nearestRoot(const std::array<double, 5>& coefficients) {
    std::array<double, 4> roots;
    const int count = solveQuartic(coefficients, roots);
    float nearest = kMiss;
    for (int i = 0; i < count; ++i) {
        if (roots[i] > kHitEpsilon && roots[i] < nearest) {
            nearest = static_cast<float>(roots[i]);
        }
    }
    return nearest;
}

// Whether the line of a ray passes so far from the ring that the solver could only answer a miss.
// In exact arithmetic a line that stays outside the enclosing sphere (radius |R| + |r|) has no
// root: there the quartic is at least ((|p| - R)^2 - r^2)((|p| + R)^2 - r^2) > 0. The solver's
// rounding can report a root that is not there only where the line nearly grazes the ring, and
// how near it must come grows with the origin's distance: over millions of rays the farthest such
// line passed at 1e-6 of the enclosing radius outside it from 8 radii away, 1e-4 from 16, 1e-3
// from 32. Here the line must pass at 1.25 radii from an origin within 16 radii; a farther origin
// takes the solver. The float test's own rounding is far below both margins, and a NaN or an
// infinity anywhere fails it.
bool passesWellClear(const Vec3& toCentre, const Vec3& direction, float directionLengthSquared,
                     float enclosingSquared) {
    constexpr float kClearanceSquared = 1.5625f;  // 1.25^2
    constexpr float kNearSquared = 256.0f;        // 16^2
    const float centreSquared = dot(toCentre, toCentre);
    if (!(centreSquared <= kNearSquared * enclosingSquared)) {
        return false;
    }
    // The line's squared distance from the centre, times directionLengthSquared.
    const float along = dot(direction, toCentre);
    return (centreSquared - kClearanceSquared * enclosingSquared) * directionLengthSquared >
           along * along;
}

}  // namespace

Torus::Torus(const Vec3& position, const Vec3& axis, World* world, const Vec3& color,
             const Vec3& specularColor, std::uint32_t flags, float majorRadius, float minorRadius)
    : Sphere(position, axis, world, color, specularColor, flags, 0.5f) {
    setRadii(majorRadius, minorRadius);
}

void Torus::setRadii(float major, float minor) {
    majorRadius = major;
    majorRadiusSquared = major * major;
    minorRadius = minor;
    minorRadiusSquared = minor * minor;
    setRadius(major + minor);
}

void Torus::prepareFrame() {
    Sphere::prepareFrame();
    if (frameState == 0) {
        return;
    }
    const float k = offsetLengthSquared + majorRadiusSquared - minorRadiusSquared;
    axialOffset = dot(eyeOffset, axis);
    fourMajorSquared = majorRadiusSquared * 4.0f;
    twiceK = k * 2.0f;
    linearAxisFactor = axialOffset * 8.0f * majorRadiusSquared;
    linearEyeFactor = k * 4.0f - majorRadiusSquared * 8.0f;
    constantCoefficient =
        k * k + (axialOffset * axialOffset - offsetLengthSquared) * fourMajorSquared;
}

// The coefficients are formed in double precision from the single-precision terms.
void Torus::intersectPixel() {
    const World& w = *world;
    const double dD = rightDot * w.pixelX + rowDot;  // rayDir . eyeOffset
    const double dA = dot(w.rayDir, axis);
    const double dd = w.rayLengthSquared;
    const std::array<double, 5> coefficients{
        constantCoefficient,
        linearEyeFactor * dD + linearAxisFactor * dA,
        twiceK * dd + 4.0 * dD * dD + (dA * dA - dd) * fourMajorSquared,
        dD * 4.0 * dd,
        dd * dd,
    };
    hitDistance = nearestRoot(coefficients);
}

float Torus::intersectRay(const Vec3& origin, const Vec3& direction,
                          float directionLengthSquared) const {
    const float enclosing = std::fabs(majorRadius) + std::fabs(minorRadius);
    if (passesWellClear(position - origin, direction, directionLengthSquared,
                        enclosing * enclosing)) {
        return kMiss;
    }
    return solveRay(origin, direction, directionLengthSquared);
}

float Torus::solveRay(const Vec3& origin, const Vec3& direction,
                      float directionLengthSquared) const {
    const Vec3 o = origin - position;
    const float oo = dot(o, o);
    const double dO = dot(direction, o);
    const double oA = dot(o, axis);
    const double dA = dot(direction, axis);
    const double dd = directionLengthSquared;
    // The same single-precision terms as the primary rays' per-frame ones.
    const double k = oo + majorRadiusSquared - minorRadiusSquared;
    const double f = majorRadiusSquared * 4.0f;
    const std::array<double, 5> coefficients{
        k * k + (oA * oA - oo) * f,
        (oA * dA - dO) * (majorRadiusSquared * 8.0) + k * 4.0 * dO,
        4.0 * dO * dO + 2.0 * k * dd + (dA * dA - dd) * f,
        dO * 4.0 * dd,
        dd * dd,
    };
    return nearestRoot(coefficients);
}

Vec3 Torus::normalAt(const Vec3& point) const {
    const Vec3 q = point - position;
    const float along = dot(q, axis);
    // From the point toward the axis, in the ring's plane; then from the nearest point of the
    // centre circle to the point.
    const Vec3 towardAxis = along * axis - q;
    const Vec3 inPlane = towardAxis * fastInvSqrt(dot(towardAxis, towardAxis));
    const Vec3 fromCircle = q + majorRadius * inPlane;
    return fromCircle * fastInvSqrt(dot(fromCircle, fromCircle));
}

}  // namespace raytracer
