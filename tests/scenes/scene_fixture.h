// A scene built as the programs build it, on a 320 x 200 display, without the rest of the
// start-up.
#pragma once

#include <gtest/gtest.h>

#include "raytracer/fast_inv_sqrt.h"
#include "raytracer/vec3.h"
#include "scenes/program_state.h"

namespace scenes::test {

inline void expectNear(const raytracer::Vec3& actual, const raytracer::Vec3& expected,
                       const char* what, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

class BuiltScene : public ::testing::Test {
  protected:
    void build(void (*buildScene)(ProgramState&)) {
        state.display.width = 320;
        state.display.height = 200;
        buildScene(state);
    }

    ProgramState state;
};

}  // namespace scenes::test
