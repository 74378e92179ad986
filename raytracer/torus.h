// A ring: the surface swept by a circle of minorRadius whose centre runs along a circle of
// majorRadius in the plane through the position square to the axis. Relative to the position,
// its points p satisfy (|p|^2 + R^2 - r^2)^2 = 4 R^2 (|p|^2 - (p . axis)^2); a ray turns that
// into a quartic in its parameter. Bounded on screen by its enclosing Sphere of radius R + r.
#pragma once

#include <array>
#include <span>

#include "raytracer/sphere.h"

namespace raytracer {

class Torus : public Sphere {
  public:
    Torus(const Vec3& position, const Vec3& axis, World* world, const Material& material,
          float majorRadius, float minorRadius);

    void setRadii(float major, float minor);

    // prepareRow is the Sphere's.
    void prepareFrame() override;
    void intersectPixel() override;
    Vec3 normalAt(const Vec3& point) const override;
    float intersectRay(const Vec3& origin, const Vec3& direction,
                       float directionLengthSquared) const override;
    // intersectPixel and intersectRay skip the quartic where these shortcuts know the answer is a
    // miss (with world->shortcutsEnabled; why they hold is written in torus.cpp): a primary ray
    // through the hole, a secondary ray that passes well clear of the ring.
    bool pixelRunsThroughTheHole() const;
    bool rayPassesWellClear(const Vec3& origin, const Vec3& direction,
                            float directionLengthSquared) const;
    // Their plain twins: the answers from the quartic alone, for every ray.
    float intersectPixelPlain() const;
    float intersectRayPlain(const Vec3& origin, const Vec3& direction,
                            float directionLengthSquared) const;
    // Whether intersectRay answers a miss for this ray without the quartic.
    bool raySkipsTheQuartic(const Vec3& origin, const Vec3& direction,
                            float directionLengthSquared) const;
    // The secondary ray's quartic, its coefficients of t^0 to t^4.
    std::array<double, 5> rayQuartic(const Vec3& origin, const Vec3& direction,
                                     float directionLengthSquared) const;
    std::unique_ptr<SceneObject> clone() const override { return cloneOf(*this); }
    void copyFrom(const SceneObject& other) override { copyKeepingWorld(*this, other); }

    float majorRadius = 0.0f;
    float minorRadius = 0.0f;
    float majorRadiusSquared = 0.0f;
    float minorRadiusSquared = 0.0f;
    // The per-frame part of the primary rays' quartic, K being
    // offsetLengthSquared + majorRadiusSquared - minorRadiusSquared.
    float axialOffset = 0.0f;  // eyeOffset . axis
    float fourMajorSquared = 0.0f;
    float twiceK = 0.0f;
    float linearEyeFactor = 0.0f;   // 4K - 8 majorRadiusSquared
    float linearAxisFactor = 0.0f;  // 8 majorRadiusSquared axialOffset
    float constantCoefficient = 0.0f;
    // A primary ray's own scalars in its quartic: rayDir . eyeOffset as rightDot pixelX + rowDot,
    // rayDir . axis, and rayLengthSquared.
    struct PixelTerms {
        float eyeDot = 0.0f;
        float axisDot = 0.0f;
        float lengthSquared = 0.0f;
    };
    PixelTerms pixelTerms() const;
    PixelTerms pixelTermsOf(float pixelX, const Vec3& rayDir, float rayLengthSquared) const;
    // Whether intersectPixel answers a miss for these terms without the quartic.
    bool pixelSkipsTheQuartic(const PixelTerms& ray) const;
    // The primary ray's quartic from its terms, its coefficients of t^0 to t^4.
    std::array<double, 5> pixelQuartic(const PixelTerms& ray) const;
    // That quartic solved: intersectPixelPlain's answer.
    float solvePixel(const PixelTerms& ray) const;
    // The answer from a quartic's roots: the smallest above kHitEpsilon, or kMiss.
    static float nearestRoot(std::span<const double> roots);
    // The per-frame part of the primary rays' shortcut through the hole (torus.cpp).
    struct HoleTest {
        bool usable = false;
        double constant = 0.0;  // offsetLengthSquared - axialOffset^2
        double nearFace = 0.0;  // the slab's faces, +-(|r| + margin), less axialOffset
        double farFace = 0.0;
        double innerSquared = 0.0;  // (|R| - |r| - margin)^2
    };
    HoleTest hole;
};

}  // namespace raytracer
