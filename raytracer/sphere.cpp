#include "raytracer/sphere.h"

#include <cmath>

#include "numeric/nearest_int.h"
#include "raytracer/engine_settings.h"
#include "raytracer/fast_inv_sqrt.h"
#include "raytracer/world.h"

namespace raytracer {

namespace {

// Every row is scanned, and the object sorts first.
void scanEveryRow(SceneObject& object, std::int32_t height, std::uint8_t state) {
    object.rowStart = 0;
    object.rowEnd = height;
    object.frameState = state;
    object.depthKey = 0.0f;
}

// Cuts a span's ends back to the image, [0, limit).
void clampSpan(std::int32_t& start, std::int32_t& end, std::int32_t limit) {
    if (start < 0) {
        start = 0;
    }
    if (end > limit) {
        end = limit;
    }
}

}  // namespace

Sphere::Sphere(const Vec3& position, const Vec3& axis, World* world, const Material& material,
               float radius)
    : SceneObject(position, axis, world, material) {
    setBoundingRadius(radius);
}

void Sphere::setBoundingRadius(float r) {
    boundingRadius = r;
    inverseBoundingRadius = 1.0f / r;
    boundingRadiusSquared = r * r;
}

// The conic's terms cancel badly for small or distant spheres and are solved in double precision.
// n, k and the discriminant's root are kept in single precision, though: their rounding decides
// a row bound that lies near a half row.
void Sphere::prepareFrame() {
    const World& w = *world;
    eyeOffset = w.eye - position;
    offsetLengthSquared = dot(eyeOffset, eyeOffset);
    surfaceTerm = offsetLengthSquared - boundingRadiusSquared;
    rightDot = dot(w.right, eyeOffset);
    const double p = double{rightDot} * rightDot - surfaceTerm;
    upDot = dot(w.up, eyeOffset);
    const double q = double{upDot} * upDot + w.upLengthSquared * p;
    viewDepth = dot(w.back, eyeOffset);
    const double s = double{viewDepth} * viewDepth + w.backLengthSquared * p;
    const float n = upDot * viewDepth;
    const double discriminant = double{n} * n - q * s;

    // The eye is inside, or the line through it along `right` meets the sphere: scan everything.
    if (discriminant <= 0.0) {
        scanEveryRow(*this, w.height, kFrameVisible | kFrameEyeInside);
        return;
    }
    if (viewDepth <= 0.0f) {
        frameState = 0;
        return;
    }

    const float k = static_cast<float>(1.0 / q);
    const float root = static_cast<float>(std::sqrt(discriminant));
    const double top = ((double{n} + root) * k + 1.0) * w.halfHeight;
    const double bottom = ((double{n} - root) * k + 1.0) * w.halfHeight;
    // No row span that reaches the image (or bounds not finite): the old span polynomials stay.
    if (!(w.height > top && bottom >= 0.0)) {
        scanEveryRow(*this, w.height, kFrameVisible);
        return;
    }
    rowStart = numeric::nearestInt(top + 0.5);
    rowEnd = numeric::nearestInt(bottom - 0.5);
    clampSpan(rowStart, rowEnd, w.height);
    frameState = kFrameVisible;

    // Span polynomials in the row coordinate, in columns.
    const double g = w.halfWidth / p;
    const double scale = g * g * surfaceTerm;
    spanMidSlope = static_cast<float>(-double{rightDot} * upDot * g);
    spanMid0 = static_cast<float>((double{rightDot} * viewDepth + p) * g);
    spanSq2 = static_cast<float>(scale * q);
    spanSq1 = static_cast<float>(scale * -2.0 * n);
    spanSq0 = static_cast<float>(scale * s);

    // Ray parameter, along the view axis, of the sphere point nearest the eye.
    const Vec3 towardEye = eyeOffset * fastInvSqrt(offsetLengthSquared);
    const Vec3 nearest = eyeOffset - boundingRadius * towardEye;
    depthKey = dot(w.back, nearest) / w.backLengthSquared;
}

void Sphere::prepareRow() {
    const World& w = *world;
    rowState = kRowActive;
    if ((frameState & kFrameEyeInside) != 0) {
        columnStart = 0;
        columnEnd = w.width;
    } else {
        const float halfWidthSquared = (spanSq2 * w.rowY + spanSq1) * w.rowY + spanSq0;
        // A row the conic does not reach keeps the previous row's span.
        if (!(halfWidthSquared < 0.0f)) {
            const float halfSpan = std::sqrt(halfWidthSquared);
            const float middle = spanMidSlope * w.rowY + spanMid0;
            columnStart = numeric::nearestInt(middle - halfSpan + 0.5f);
            columnEnd = numeric::nearestInt(middle + halfSpan - 0.5f);
            rowState = (w.width > columnStart && columnEnd >= 0) ? kRowActive : 0;
            if (rowState != 0) {
                clampSpan(columnStart, columnEnd, w.width);
            }
        }
    }
    rowDot = upDot * w.rowY - viewDepth;
}

void Sphere::intersectPixel() {
    const World& w = *world;
    const float a = w.rayInvLengthSquared;
    const float b = -(rightDot * w.pixelX + rowDot) * a;
    const float discriminant = b * b - a * surfaceTerm;
    if (discriminant < 0.0f) {
        hitDistance = kMiss;
        return;
    }
    const float root = std::sqrt(discriminant);
    hitDistance = (frameState & kFrameEyeInside) != 0 ? b + root : b - root;
}

Vec3 Sphere::normalAt(const Vec3& point) const {
    const Vec3 normal = (point - position) * inverseBoundingRadius;
    return (frameState & kFrameEyeInside) != 0 ? -normal : normal;
}

float Sphere::intersectRay(const Vec3& origin, const Vec3& direction,
                           float directionLengthSquared) const {
    const Vec3 toCentre = position - origin;
    const float c = (dot(toCentre, toCentre) - boundingRadiusSquared) * directionLengthSquared;
    const float b = dot(direction, toCentre);
    const float discriminant = b * b - c;
    if (discriminant < 0.0f) {
        return kMiss;
    }
    const float inverse = 1.0f / directionLengthSquared;
    const float root = std::sqrt(discriminant);
    const float nearRoot = (b - root) * inverse;
    const float farRoot = (b + root) * inverse;
    if (nearRoot >= kHitEpsilon) {
        return nearRoot;
    }
    if (farRoot >= kHitEpsilon) {
        return farRoot;
    }
    return kMiss;
}

}  // namespace raytracer
