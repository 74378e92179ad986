#include "raytracer/torus.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "raytracer/engine_settings.h"
#include "raytracer/fast_inv_sqrt.h"
#include "raytracer/quartic.h"
#include "raytracer/world.h"

namespace raytracer {

namespace {

float solvedNearestRoot(const std::array<double, 5>& coefficients) {
    std::array<double, 4> roots;
    const int count = solveQuartic(coefficients, roots);
    return Torus::nearestRoot(std::span<const double>(roots.data(), count));
}

// The quartic is (s + R^2 - r^2)^2 - 4 R^2 (s - z^2) along the ray, s(t) standing for |p|^2 and
// z(t) for p . axis, built from the scalars the solver is given (|o|^2, o . d, |d|^2, o . axis,
// d . axis), not from the ray's vectors: a primary ray's |d|^2 is rowLengthSquared + pixelX^2,
// which is the ray's own squared length only where the camera's axes are orthonormal. So each
// test below reads those same scalars, and holds as algebra whatever line (or none) they describe.
// Two kinds of ray meet no root in exact arithmetic, and the quartic is skipped for them:
// - one whose s stays above (|R| + |r|)^2, outside the enclosing sphere: the quartic is at least
//   (s - (R + r)^2)(s - (R - r)^2) > 0 there;
// - one that runs through the hole: with w = s - z^2 the quartic is
//   (w + z^2 + R^2 - r^2)^2 - 4 R^2 w, which is positive wherever |z| > |r|, and wherever
//   w < (|R| - |r|)^2 when |R| > |r|, whatever z (w < 0 included).
// The quartic's rounding can still report a root that is not there where a line nearly grazes
// the ring, and how near it must come grows with the origin's distance. A secondary ray's terms
// are rounded consistently, as if the ring had moved a little: over millions of rays the farthest
// line with such a root passed 4e-6 enclosing radii outside the sphere from 8 radii away, 1.3e-4
// from 16, 1e-3 from 32. So its origin must be within 16 radii, and its line keep a quarter of a
// radius from the sphere. A primary ray's per-frame terms are rounded apart, shifting the quartic
// by up to about 8 * 2^-24 K^2 (K = |o|^2 + R^2 - r^2); where its line keeps m = a twentieth of a
// radius inside the hole the quartic is at least (2 |r| m + m^2)(R^2 - r^2), which must exceed
// 2^-17 K^2, sixteen times that shift (with 2^-26 K^2 instead, the tests meet stray roots). Other
// lines take the solver. These checks' own rounding is far below their margins, and a NaN or an
// infinity anywhere fails them.
constexpr float kNearSquared = 256.0f;  // 16^2

float enclosingRadius(float major, float minor) {
    return std::fabs(major) + std::fabs(minor);
}

bool nearEnough(float centreSquared, float enclosing) {
    return centreSquared <= kNearSquared * (enclosing * enclosing);
}

// `toCentre` runs from the ray's origin to the centre.
bool passesWellClear(const Vec3& toCentre, const Vec3& direction, float directionLengthSquared,
                     float enclosing) {
    constexpr float kClearanceSquared = 1.5625f;  // 1.25^2
    const float centreSquared = dot(toCentre, toCentre);
    if (!nearEnough(centreSquared, enclosing)) {
        return false;
    }
    // The line's squared distance from the centre, times directionLengthSquared.
    const float along = dot(direction, toCentre);
    return (centreSquared - kClearanceSquared * (enclosing * enclosing)) * directionLengthSquared >
           along * along;
}

// The part of the hole test that holds for a whole frame, from the eye's squared distance from
// the centre |o|^2 and its coordinate o . axis: the line's constant term, the slab's faces at
// |z| = |r| + m less o . axis and the squared radius (|R| - |r| - m)^2 the line must keep to
// there; no test where the hole is too narrow for the margin or the rounding too large against
// what the quartic keeps.
Torus::HoleTest holeTestFor(float centreSquared, float axial, float major, float minor) {
    constexpr double kHoleMargin = 0.05;        // of the enclosing radius
    constexpr double kRoundingScale = 0x1p-17;  // of K^2
    const double margin = kHoleMargin * enclosingRadius(major, minor);
    const double majorSquared = static_cast<double>(major) * major;
    const double minorSquared = static_cast<double>(minor) * minor;
    const double inner = std::fabs(major) - std::fabs(minor) - margin;
    const double k = centreSquared + majorSquared - minorSquared;
    const double least =
        (2.0 * std::fabs(minor) * margin + margin * margin) * (majorSquared - minorSquared);
    if (!(inner > 0.0) || !(kRoundingScale * k * k < least)) {
        return {};
    }
    const double face = std::fabs(minor) + margin;
    const double axialOffset = axial;
    return {true, centreSquared - axialOffset * axialOffset, face - axialOffset,
            -face - axialOffset, inner * inner};
}

// The primary ray's scalars: o . d, d . axis and |d|^2 as intersectPixelPlain forms them, with
// o . axis and the hole's terms from the frame. Where z = o . axis + t d . axis crosses the slab,
// w(t) = |o|^2 - (o . axis)^2 + 2 t (o . d - (o . axis)(d . axis)) + t^2 (|d|^2 - (d . axis)^2)
// must stay inside the hole's squared radius: at the slab's two faces, and where its t^2 term is
// negative (|d|^2 rounded below (d . axis)^2, a ray along the axis) at its peak between them too.
// The faces' t, the peak's and these products are rounded far below the margin.
bool runsThroughTheHole(const Torus::HoleTest& hole, double axial, const Torus::PixelTerms& ray) {
    if (!hole.usable) {
        return false;
    }
    const double linear = ray.eyeDot - axial * ray.axisDot;
    const double quadratic = ray.lengthSquared - ray.axisDot * ray.axisDot;
    const auto inside = [&](double t) {
        return hole.constant + t * (2.0 * linear + t * quadratic) <= hole.innerSquared;
    };
    const double near = hole.nearFace / ray.axisDot;
    const double far = hole.farFace / ray.axisDot;
    if (!inside(near) || !inside(far)) {
        return false;
    }
    if (quadratic < 0.0) {
        const double peak = -linear / quadratic;
        if (peak > std::min(near, far) && peak < std::max(near, far)) {
            return inside(peak);
        }
    }
    return true;
}

}  // namespace

Torus::Torus(const Vec3& position, const Vec3& axis, World* world, const Material& material,
             float majorRadius, float minorRadius)
    : Sphere(position, axis, world, material, 0.5f) {
    setRadii(majorRadius, minorRadius);
}

void Torus::setRadii(float major, float minor) {
    majorRadius = major;
    majorRadiusSquared = major * major;
    minorRadius = minor;
    minorRadiusSquared = minor * minor;
    setBoundingRadius(major + minor);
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
    hole = holeTestFor(offsetLengthSquared, axialOffset, majorRadius, minorRadius);
}

float Torus::nearestRoot(std::span<const double> roots) {
    float nearest = kMiss;
    for (const double root : roots) {
        if (root > kHitEpsilon && root < nearest) {
            nearest = static_cast<float>(root);
        }
    }
    return nearest;
}

Torus::PixelTerms Torus::pixelTerms() const {
    const World& w = *world;
    return pixelTermsOf(w.pixelX, w.rayDir, w.rayLengthSquared);
}

Torus::PixelTerms Torus::pixelTermsOf(float pixelX, const Vec3& rayDir,
                                      float rayLengthSquared) const {
    return {rightDot * pixelX + rowDot, dot(rayDir, axis), rayLengthSquared};
}

bool Torus::pixelSkipsTheQuartic(const PixelTerms& ray) const {
    return world->shortcutsEnabled && runsThroughTheHole(hole, axialOffset, ray);
}

bool Torus::pixelRunsThroughTheHole() const {
    return runsThroughTheHole(hole, axialOffset, pixelTerms());
}

void Torus::intersectPixel() {
    const PixelTerms ray = pixelTerms();
    hitDistance = pixelSkipsTheQuartic(ray) ? kMiss : solvePixel(ray);
}

float Torus::intersectPixelPlain() const {
    return solvePixel(pixelTerms());
}

// The coefficients are formed in double precision from the single-precision terms.
std::array<double, 5> Torus::pixelQuartic(const PixelTerms& ray) const {
    const double dD = ray.eyeDot;
    const double dA = ray.axisDot;
    const double dd = ray.lengthSquared;
    return {
        constantCoefficient,
        linearEyeFactor * dD + linearAxisFactor * dA,
        twiceK * dd + 4.0 * dD * dD + (dA * dA - dd) * fourMajorSquared,
        dD * 4.0 * dd,
        dd * dd,
    };
}

float Torus::solvePixel(const PixelTerms& ray) const {
    return solvedNearestRoot(pixelQuartic(ray));
}

bool Torus::rayPassesWellClear(const Vec3& origin, const Vec3& direction,
                               float directionLengthSquared) const {
    return passesWellClear(position - origin, direction, directionLengthSquared,
                           enclosingRadius(majorRadius, minorRadius));
}

bool Torus::raySkipsTheQuartic(const Vec3& origin, const Vec3& direction,
                               float directionLengthSquared) const {
    return world->shortcutsEnabled && rayPassesWellClear(origin, direction, directionLengthSquared);
}

float Torus::intersectRay(const Vec3& origin, const Vec3& direction,
                          float directionLengthSquared) const {
    if (raySkipsTheQuartic(origin, direction, directionLengthSquared)) {
        return kMiss;
    }
    return intersectRayPlain(origin, direction, directionLengthSquared);
}

float Torus::intersectRayPlain(const Vec3& origin, const Vec3& direction,
                               float directionLengthSquared) const {
    return solvedNearestRoot(rayQuartic(origin, direction, directionLengthSquared));
}

std::array<double, 5> Torus::rayQuartic(const Vec3& origin, const Vec3& direction,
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
    return {
        k * k + (oA * oA - oo) * f,
        (oA * dA - dO) * (majorRadiusSquared * 8.0) + k * 4.0 * dO,
        4.0 * dO * dO + 2.0 * k * dd + (dA * dA - dd) * f,
        dO * 4.0 * dd,
        dd * dd,
    };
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
