// The tracer's render context: the object and light registries, the camera, the screen geometry
// derived from it, and the state of the frame, row and pixel being rendered. The object classes
// read that state directly while they intersect, so the fields keep the order and meaning that
// renderFrame writes them in.
#pragma once

#include <array>
#include <cstdint>

#include "raytracer/engine_settings.h"
#include "raytracer/halo_lanes.h"
#include "raytracer/shadow_cone.h"
#include "raytracer/tube_ray_lanes.h"
#include "raytracer/vec3.h"

namespace raytracer {

class SceneObject;
struct Light;

// Room in each registry and in each per-frame list.
inline constexpr int kRegistrySize = 25;

// Vertical extent of the screen against its horizontal one, times height / width: the pixels of
// the 320 x 200 display are 1.2 times taller than wide.
inline constexpr double kAspectCorrection = 1.2;

struct World {
    World(std::int32_t width, std::int32_t height);

    void setSize(std::int32_t newWidth, std::int32_t newHeight);
    // Both answer false, and change nothing, when the registry is full.
    bool addObject(SceneObject* object);
    void removeObject(SceneObject* object);
    bool addLight(Light* light);

    std::int32_t maxDepth = 0;
    // Off, every shortcut that skips work whose answer it knows is left out (the objects' row
    // lists, the tubes' strips, the tori's skipped quartics, the shadow cones): the frames are
    // the same bit for bit, only slower. Tests turn it off to show that.
    bool shortcutsEnabled = true;
    float haloThreshold = kHaloThreshold;
    // The widest lanes a row's pixels may take (row_pixels.h): 8, 4, or 1 for one at a time.
    // Every width gives the same pixels.
    std::int32_t rowLanes = 8;
    std::array<SceneObject*, kRegistrySize> objects{};
    std::array<SceneObject*, kRegistrySize> activeObjects{};  // enabled, by ascending depthKey
    std::array<Light*, kRegistrySize> lights{};
    std::array<Light*, kRegistrySize> haloLights{};
    std::array<Light*, kRegistrySize> shadingLights{};
    HaloLanes haloLanes;  // haloLights, lane by lane
    // The current row's active objects that can be hit on it, by index in activeObjects, in
    // their order; all of them when the depth keys are not in order (a NaN among them). Why
    // leaving the others out changes no pixel is written above nearestHit in frame_render.cpp.
    std::array<std::int32_t, kRegistrySize> rowObjects{};
    std::int32_t rowObjectCount = 0;
    bool depthKeysInOrder = false;
    std::int32_t objectCount = 0;
    std::int32_t activeCount = 0;
    std::int32_t lightCount = 0;
    std::int32_t haloLightCount = 0;
    std::int32_t shadingLightCount = 0;
    // By shading light casting shadows, then by active object.
    std::array<std::array<ShadowCone, kRegistrySize>, kRegistrySize> shadowCones{};
    TubeLanes tubeLanes;  // the active tubes, lane by lane, for the reflected rays
    std::int32_t width = 0;
    std::int32_t height = 0;
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
    Vec3 ambient;
    Vec3 background;
    std::int32_t outputIndex = 0;
    std::uint8_t* output = nullptr;

    // Camera inputs; the derivation rescales lookPoint and sidePoint.
    Vec3 eye;
    Vec3 lookPoint;
    Vec3 sidePoint;

    // Screen axes: a pixel's ray is -back + pixelX * right + rowY * up.
    Vec3 right;
    Vec3 up;  // from row 0 toward the last row
    Vec3 back;

    Vec3 rowRayDir;  // the current row's ray at pixelX = -1
    Vec3 rayDir;
    Vec3 rayDirUnit;
    float rayLength = 0.0f;
    Vec3 columnStep;
    Vec3 rowStep;
    float backLengthSquared = 0.0f;
    float upLengthSquared = 0.0f;
    std::uint8_t cameraChanged = 0;
    std::uint8_t sizeChanged = 0;
    std::int32_t depthLeft = 0;  // shading levels still available to the current pixel
    std::int32_t column = 0;
    std::int32_t row = 0;
    float pixelX = 0.0f;
    float rowY = 0.0f;
    float pixelStepX = 0.0f;
    float pixelStepY = 0.0f;
    float rowLengthSquared = 0.0f;
    float rayLengthSquared = 0.0f;
    float rayInvLengthSquared = 0.0f;
};

}  // namespace raytracer
