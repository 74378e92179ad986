#include "raytracer/tube.h"

#include <algorithm>
#include <cmath>

#include "raytracer/engine_settings.h"
#include "raytracer/world.h"

namespace raytracer {

Tube::Tube(const Vec3& position, const Vec3& axis, World* world, const Material& material,
           float tubeRadius, float length)
    : Sphere(position, axis, world, material, 1.0f) {
    setDimensions(tubeRadius, length);
}

void Tube::setDimensions(float r, float newLength) {
    tubeRadius = r;
    inverseTubeRadius = 1.0f / r;
    tubeRadiusSquared = r * r;
    length = newLength;
    halfLength = newLength * 0.5f;
    setBoundingRadius(0.5f * std::sqrt(boundingRadius * boundingRadius + newLength * newLength));
}

void Tube::prepareFrame() {
    Sphere::prepareFrame();
    if (frameState == 0) {
        axialOffset = 0.0f;
        return;
    }
    const World& w = *world;
    axialOffset = dot(eyeOffset, axis);
    radialTerm = offsetLengthSquared - axialOffset * axialOffset - tubeRadiusSquared;
    axialHigh = halfLength - axialOffset;
    axialLow = axialHigh - length;
    rightAxisDot = dot(w.right, axis);
    upAxisDot = dot(w.up, axis);
    backAxisDot = dot(w.back, axis);
}

void Tube::prepareRow() {
    Sphere::prepareRow();
    if (rowState != 0) {
        rowAxisDot = world->rowY * upAxisDot - backAxisDot;
    }
}

// intersectPixel's discriminant, as a function of x = pixelX on this row and in exact arithmetic,
// is the quadratic (m x + n)^2 - radialTerm (rowLengthSquared + x^2 - (p x + q)^2), with
// p x + q the ray's part along the axis. Its float evaluation is off by a few units of 2^-24 of
// the squares of its terms' magnitudes for |x| <= kRunLimit; the margin is 16 times that bound.
// Where the quadratic is concave, outside the run in which it comes within the margin of zero
// the float discriminant is negative.
Tube::WallRun Tube::wallRun() const {
    const World& w = *world;
    const double p = rightAxisDot;
    const double q = rowAxisDot;
    const double radial = radialTerm;
    const double rowLength = w.rowLengthSquared;
    const double m = p * axialOffset - rightDot;
    const double n = q * axialOffset - rowDot;
    constexpr double x = kRunLimit;
    const double along = std::fabs(p) * x + std::fabs(q);
    const double terms =
        along * std::fabs(axialOffset) + std::fabs(rightDot) * x + std::fabs(rowDot);
    const double margin = std::ldexp(
        terms * terms + std::fabs(radial) * (std::fabs(rowLength) + x * x + along * along), -16);
    const double c2 = m * m - radial + radial * p * p;
    const double c1 = 2.0 * (m * n + radial * p * q);
    const double c0 = n * n - radial * rowLength + radial * q * q + margin;
    const double d = c1 * c1 - 4.0 * c2 * c0;
    // Concave, finite, and not so flat that the roots' own rounding matters.
    if (!(c2 < 0.0) || !std::isfinite(d) || !std::isfinite(margin) ||
        !(std::fabs(c1) < 1e6 * -c2)) {
        return {};
    }
    if (d < 0.0) {
        return {true, kRunLimit, -kRunLimit};
    }
    const double root = std::sqrt(d);
    return {true, (c1 - root) / (-2.0 * c2), (c1 + root) / (-2.0 * c2)};
}

// A column's x, summed step by step from -1, is within half a column of
// -1 + (column + 1) step at the widths allowed here; the run is widened by a column each side.
void Tube::narrowTestSpan() {
    const World& w = *world;
    constexpr std::int32_t kWidestRow = 4096;
    if (w.width > kWidestRow || !(w.pixelStepX > 0.0f)) {
        return;
    }
    const WallRun run = wallRun();
    if (!run.known) {
        return;
    }
    const double step = w.pixelStepX;
    const double first = std::floor((run.low + 1.0) / step - 1.0) - 1.0;
    const double last = std::ceil((run.high + 1.0) / step - 1.0) + 1.0;
    const double columns = w.width;
    testStart = static_cast<std::int32_t>(std::clamp(first, 0.0, columns));
    testEnd = static_cast<std::int32_t>(std::clamp(last + 1.0, 0.0, columns));
}

void Tube::intersectPixel() {
    const World& w = *world;
    hitDistance = kMiss;
    const float alongAxis = rightAxisDot * w.pixelX + rowAxisDot;
    // Squared length of the direction's part across the axis; none for a ray along it.
    const float a = w.rayLengthSquared - alongAxis * alongAxis;
    if (a <= 0.0f) {
        return;
    }
    const float b = alongAxis * axialOffset - (rightDot * w.pixelX + rowDot);
    const float discriminant = b * b - a * radialTerm;
    if (discriminant <= 0.0f) {
        return;
    }
    const float root = std::sqrt(discriminant);
    const float inverse = 1.0f / a;
    // Ahead of the eye, and within the length.
    const auto onTheWall = [this, alongAxis](float t) {
        const float axial = t * alongAxis;
        return axialLow < axial && axial < axialHigh && t > kHitEpsilon;
    };

    const float nearRoot = (b - root) * inverse;
    hitDistance = nearRoot;
    if (onTheWall(nearRoot)) {
        innerHit = 0;
        return;
    }
    innerHit = nearRoot <= kHitEpsilon ? 1 : 0;

    // The inside wall, seen from within or through an open end.
    const float farRoot = (b + root) * inverse;
    hitDistance = farRoot;
    if (!onTheWall(farRoot)) {
        hitDistance = kMiss;
    }
}

Vec3 Tube::normalAt(const Vec3& point) const {
    const Vec3 offset = point - position;
    const float along = dot(offset, axis);
    const Vec3 normal = (offset - along * axis) * inverseTubeRadius;
    return innerHit == 1 ? -normal : normal;
}

float Tube::intersectRay(const Vec3& origin, const Vec3& direction,
                         float directionLengthSquared) const {
    const float alongAxis = dot(direction, axis);
    if (alongAxis == 0.0f) {
        return kMiss;
    }
    const Vec3 offset = origin - position;
    const float originAxial = dot(offset, axis);

    // The parameters at which the ray crosses the two end planes.
    float far;
    float near;
    if (alongAxis > 0.0f) {
        far = halfLength - originAxial;
        if (far <= kHitEpsilon) {
            return kMiss;
        }
        near = -halfLength - originAxial;
    } else {
        far = -halfLength - originAxial;
        if (far >= -kHitEpsilon) {
            return kMiss;
        }
        near = halfLength - originAxial;
    }
    const float inverseAlong = 1.0f / alongAxis;
    const float tMax = far * inverseAlong;
    float tMin = near * inverseAlong;
    if (tMin < kHitEpsilon) {
        tMin = kHitEpsilon;
    }

    const float a = directionLengthSquared - alongAxis * alongAxis;
    if (a == 0.0f) {
        return kMiss;
    }
    const float b = dot(direction, offset) - alongAxis * originAxial;
    const float c = dot(offset, offset) - originAxial * originAxial - tubeRadiusSquared;
    const float discriminant = b * b - a * c;
    if (discriminant <= 0.0f) {
        return kMiss;
    }
    const float root = std::sqrt(discriminant);
    const float k = 1.0f / a;
    const float nearRoot = (-b - root) * k;
    if (tMin < nearRoot && nearRoot < tMax) {
        return nearRoot;
    }
    const float farRoot = (root - b) * k;
    if (tMin < farRoot && farRoot < tMax) {
        return farRoot;
    }
    return kMiss;
}

// The wall lies within the half diagonal of radius and half length. A hit intersectRay reports
// can lie off the wall by its rounding: the worst is the discriminant's cancellation on a grazing
// or nearly axial ray, a few units of 2^-24 of extent^2 / radius, and the end planes and the
// root's order are off by units of 2^-24 of extent. The margin is 2^8 times both.
double Tube::hitReach(double extent) const {
    const double r = std::fabs(static_cast<double>(tubeRadius));
    const double h = std::fabs(static_cast<double>(halfLength));
    const double margin = std::ldexp(extent * extent / r + extent, -16);
    return std::sqrt(r * r + h * h) + 2.0 * margin;
}

}  // namespace raytracer
