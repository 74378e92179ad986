// An open cylinder around the axis, centred on the position, without end caps: through an open
// end the inside wall shows. Bounded on screen by its enclosing Sphere.
#pragma once

#include "raytracer/sphere.h"

namespace raytracer {

class Tube : public Sphere {
  public:
    Tube(const Vec3& position, const Vec3& axis, World* world, const Material& material,
         float tubeRadius, float length);

    // Also sets the bounding radius to half the diagonal of the previous radius and the length.
    void setDimensions(float r, float newLength);

    void prepareFrame() override;
    void prepareRow() override;
    void narrowTestSpan() override;
    void intersectPixel() override;
    Vec3 normalAt(const Vec3& point) const override;
    float intersectRay(const Vec3& origin, const Vec3& direction,
                       float directionLengthSquared) const override;
    double hitReach(double extent) const override;
    std::unique_ptr<SceneObject> clone() const override { return cloneOf(*this); }
    void copyFrom(const SceneObject& other) override { copyKeepingWorld(*this, other); }
    std::uint8_t carriedState() const override { return innerHit; }
    void setCarriedState(std::uint8_t state) override { innerHit = state; }

    // With d the current pixel's ray direction: d . axis = rightAxisDot * pixelX + rowAxisDot,
    // and the point at parameter t lies within the length when t (d . axis) lies in
    // (axialLow, axialHigh).
    float length = 0.0f;
    float halfLength = 0.0f;
    float tubeRadius = 0.0f;
    float tubeRadiusSquared = 0.0f;
    float inverseTubeRadius = 0.0f;
    float radialTerm = 0.0f;   // squared distance of the eye from the axis, less the radius squared
    float axialOffset = 0.0f;  // the eye's coordinate along the axis
    float axialLow = 0.0f;
    float axialHigh = 0.0f;
    float rightAxisDot = 0.0f;
    float upAxisDot = 0.0f;
    float backAxisDot = 0.0f;
    float rowAxisDot = 0.0f;
    // 1: the last primary test fell back to the far root because the near one was behind the
    // eye: the eye sees the inside wall, and normals face the axis. 0 or kCarriedUnknown: they
    // face out.
    std::uint8_t innerHit = 0;

    // On the current row, the run of pixelX from low to high (none when low > high) outside which
    // every pixel with |pixelX| <= kRunLimit misses the infinite cylinder: intersectPixel finds
    // its discriminant negative and sets nothing but hitDistance. Not known for some rows. Why
    // the run holds is written above wallRun in tube.cpp.
    static constexpr double kRunLimit = 2.0;
    struct WallRun {
        bool known = false;
        double low = -kRunLimit;
        double high = kRunLimit;
    };
    WallRun wallRun() const;
};

}  // namespace raytracer
