// Shared set-up of the ray tracer tests: a World in the example view (80 x 50 grid, eye at
// (0, 0, -2) looking at the origin) with its screen state written directly, so that object
// operations can be driven one pixel at a time.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "raytracer/engine_settings.h"
#include "raytracer/fast_inv_sqrt.h"
#include "raytracer/material.h"
#include "raytracer/world.h"

namespace raytracer {

// A ray for an object's intersectRay, and the parameter it should answer.
struct RayCase {
    const char* name;
    Vec3 origin;
    Vec3 direction;
    float expected;
};

// Names each parameterised test after its case's `name`.
struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

// The scene programs' kind of camera: looking at the origin, the side point along +x.
inline void aimAtOrigin(World& world, const Vec3& eye) {
    world.eye = eye;
    world.lookPoint = {0, 0, 0};
    world.sidePoint = {1, 0, 0};
    world.cameraChanged = 1;
}

// White, without highlights or flags: for the tests where the surface does not matter.
inline const Material kPlainWhite{{1, 1, 1}, {0, 0, 0}, 0};

using TracerTest = ::testing::Test;

// The view of the object examples, with exact axes (the derivation would round them).
class ExampleViewTest : public TracerTest {
  protected:
    ExampleViewTest() {
        world.halfWidth = 40.0f;
        world.halfHeight = 25.0f;
        world.pixelStepX = 2.0f / 80.0f;
        world.pixelStepY = 2.0f / 50.0f;
        setEye({0.0f, 0.0f, -2.0f});
    }

    void setEye(const Vec3& eye) {
        world.eye = eye;
        world.right = {1.0f, 0.0f, 0.0f};
        world.up = {0.0f, -0.75f, 0.0f};
        world.back = {0.0f, 0.0f, -2.0f};
        world.upLengthSquared = 0.5625f;
        world.backLengthSquared = 4.0f;
    }

    // The row state a row prepares before its objects' prepareRow.
    void setRow(float rowY) {
        world.rowY = rowY;
        world.rowLengthSquared = rowY * rowY * world.upLengthSquared + world.backLengthSquared;
    }

    // The pixel state of the current row's pixel at pixelX.
    void setPixel(float pixelX) {
        world.pixelX = pixelX;
        world.rayDir = world.right * pixelX + world.up * world.rowY - world.back;
        world.rayLengthSquared = world.rowLengthSquared + pixelX * pixelX;
        world.rayLength = std::sqrt(world.rayLengthSquared);
        world.rayDirUnit = world.rayDir * (1.0f / world.rayLength);
        world.rayInvLengthSquared = 1.0f / world.rayLengthSquared;
    }

    // Screen coordinates of pixel (column, row) of the example grid, exact.
    static float pixelXOf(int column) { return -1.0f + (column + 1) * (2.0f / 80.0f); }
    static float rowYOf(int row) { return -1.0f + (row + 1) * (2.0f / 50.0f); }

    World world{80, 50};
};

}  // namespace raytracer
