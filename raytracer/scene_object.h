// The base of everything the tracer renders: material, placement, and the scan state through
// which the frame renderer limits each object to the rows and columns it can cover.
#pragma once

#include <cstdint>
#include <memory>

#include "raytracer/material.h"
#include "raytracer/vec3.h"

namespace raytracer {

struct World;

// Bits of SceneObject::flags.
inline constexpr std::uint32_t kCastsNoShadow = 0x1;
inline constexpr std::uint32_t kNotReflected = 0x2;
inline constexpr std::uint32_t kReceivesShadows = 0x4;
inline constexpr std::uint32_t kReflective = 0x8;
inline constexpr std::uint32_t kSelfShadowing = 0x40000000;

// Bits of SceneObject::frameState; 0 means nothing of the object is scanned this frame.
inline constexpr std::uint8_t kFrameVisible = 1;
inline constexpr std::uint8_t kFrameEyeInside = 4;

// Value of SceneObject::rowState for a row the object is tested on.
inline constexpr std::uint8_t kRowActive = 1;

// The largest finite float: the parameter of a miss.
inline constexpr float kMiss = 3.4028235e38f;

// What carriedState answers for a row rendered on another thread before the object's first
// primary test there; normals read it as 0.
inline constexpr std::uint8_t kCarriedUnknown = 0xFF;

class SceneObject {
  public:
    // Stores the material and the placement (the axis normalised) and attaches to `world`.
    SceneObject(const Vec3& position, const Vec3& axis, World* world, const Material& material);

    // Once a frame, for an enabled object, after the screen axes are derived: sets frameState
    // and, when it is nonzero, rowStart, rowEnd and depthKey.
    virtual void prepareFrame() = 0;
    // Once a row covered by rowStart..rowEnd: sets rowState and, when active, the column span.
    virtual void prepareRow() = 0;
    // Once a row about to be rendered, after an active prepareRow, with testStart..testEnd every
    // column: may narrow it to leave out columns where intersectPixel would only answer a miss
    // and change nothing else.
    virtual void narrowTestSpan() {}
    // Once a pixel inside the column span: hitDistance along the world's unnormalised rayDir,
    // or kMiss.
    virtual void intersectPixel() = 0;
    // The unit surface normal at a hit point of this object.
    virtual Vec3 normalAt(const Vec3& point) const = 0;
    // Smallest t above kHitEpsilon where origin + t * direction meets the surface, or kMiss.
    // directionLengthSquared is dot(direction, direction), which every caller already has.
    virtual float intersectRay(const Vec3& origin, const Vec3& direction,
                               float directionLengthSquared) const = 0;
    // The radius of a ball about position that holds every point at which intersectRay reports
    // a hit (origin + t * direction with exact arithmetic, whatever its own rounding), for an
    // origin and origin + direction within `extent` of position; infinite when unknown.
    virtual double hitReach(double extent) const;

    virtual ~SceneObject() = default;

    // For rows rendered on other threads: a copy of this object, of its own class, registered
    // nowhere; and every field of `other`, an object of this one's class, but `world`.
    virtual std::unique_ptr<SceneObject> clone() const = 0;
    virtual void copyFrom(const SceneObject& other) = 0;
    // State a primary test leaves for the normals of later pixels (Tube: the wall side), which
    // a row rendered out of order cannot know at its start; 0 for an object without any.
    virtual std::uint8_t carriedState() const { return 0; }
    virtual void setCarriedState(std::uint8_t) {}

    // Leaves the current World, if any, and joins the end of the new one's registry; attaching
    // to null only leaves. Answers whether the object is now registered: a full registry
    // refuses it and leaves it in no World.
    bool attach(World* newWorld);

    Vec3 color;
    Vec3 specularColor;
    std::uint32_t flags = 0;
    float viewDepth = 0.0f;  // back . (eye - position)
    Vec3 position;
    Vec3 axis;
    std::int32_t rowStart = 0;
    std::int32_t rowEnd = 0;
    std::int32_t columnStart = 0;
    std::int32_t columnEnd = 0;
    // The columns of a row about to be rendered in which its pixels are tested: the column span,
    // less what narrowTestSpan leaves out.
    std::int32_t testStart = 0;
    std::int32_t testEnd = 0;
    float hitDistance = 0.0f;
    std::uint8_t frameState = 0;
    std::uint8_t rowState = 0;
    std::uint8_t enabled = 0;
    float depthKey = 0.0f;  // estimate of the nearest primary hit parameter this frame
    std::int32_t specularExponent = 50;
    World* world = nullptr;

  protected:
    // Member by member, registering nothing: copies are made by clone and copyFrom alone.
    SceneObject(const SceneObject&) = default;
    SceneObject& operator=(const SceneObject&) = default;
};

// clone and copyFrom for a class whose copy is member by member.
template <typename Object>
std::unique_ptr<SceneObject> cloneOf(const Object& object) {
    return std::unique_ptr<SceneObject>(new Object(object));
}
template <typename Object>
void copyKeepingWorld(Object& target, const SceneObject& source) {
    World* const own = target.world;
    target = static_cast<const Object&>(source);
    target.world = own;
}

}  // namespace raytracer
