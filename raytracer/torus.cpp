#include "raytracer/torus.h"

#include <array>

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
