// The basic primitive, and the bounding volume of Tube and Torus. The pixels whose rays meet a
// sphere form the inside of a conic on the screen: prepareFrame solves for the rows it covers and
// leaves polynomials in the row coordinate from which prepareRow gets each row's columns, so that
// intersectPixel needs only a few scalar products and one square root.
#pragma once

#include "raytracer/scene_object.h"

namespace raytracer {

class Sphere : public SceneObject {
  public:
    Sphere(const Vec3& position, const Vec3& axis, World* world, const Material& material,
           float radius);

    // The sphere's own radius; for a Tube or a Torus, that of the sphere that bounds it.
    void setBoundingRadius(float r);

    void prepareFrame() override;
    void prepareRow() override;
    void intersectPixel() override;
    Vec3 normalAt(const Vec3& point) const override;
    float intersectRay(const Vec3& origin, const Vec3& direction,
                       float directionLengthSquared) const override;
    std::unique_ptr<SceneObject> clone() const override { return cloneOf(*this); }
    void copyFrom(const SceneObject& other) override { copyKeepingWorld(*this, other); }

    // With d the current pixel's ray direction: d . eyeOffset = rightDot * pixelX + rowDot, and
    // the sphere is met where t^2 |d|^2 + 2t (d . eyeOffset) + surfaceTerm = 0.
    Vec3 eyeOffset;  // eye - position
    float inverseBoundingRadius = 0.0f;
    float boundingRadius = 0.0f;
    float boundingRadiusSquared = 0.0f;
    float rightDot = 0.0f;
    float upDot = 0.0f;
    float offsetLengthSquared = 0.0f;
    // The span on a row: centre spanMid0 + spanMidSlope * rowY, squared half-width
    // spanSq0 + spanSq1 * rowY + spanSq2 * rowY^2, in columns.
    float spanMid0 = 0.0f;
    float spanMidSlope = 0.0f;
    float spanSq0 = 0.0f;
    float spanSq1 = 0.0f;
    float spanSq2 = 0.0f;
    float surfaceTerm = 0.0f;  // negative when the eye is inside
    float rowDot = 0.0f;       // upDot * rowY - viewDepth
};

}  // namespace raytracer
