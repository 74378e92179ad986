// The programs' own scenes, seen from points along their camera paths at the designed grid and
// with every pixel traced, render the same bytes with every shortcut of the tracer left out.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "raytracer/frame_render.h"
#include "scenes/frame_loop.h"
#include "scenes/tessel0_scene.h"
#include "scenes/tessel4_scene.h"
#include "tests/scenes/scene_fixture.h"

namespace scenes {
namespace {

class SceneShortcuts : public test::BuiltScene {
  protected:
    // The frame at the camera's place with shortcuts on, then off; the World as it was after.
    void expectTheSameFrames(int width, int height) {
        raytracer::World& world = *state.world;
        world.setSize(width, height);
        std::vector<std::uint8_t> with(static_cast<std::size_t>(width) * height * 4);
        std::vector<std::uint8_t> without(with.size());
        handOverCamera(state);
        raytracer::renderFrame(world, with.data());
        world.shortcutsEnabled = false;
        handOverCamera(state);
        raytracer::renderFrame(world, without.data());
        world.shortcutsEnabled = true;
        EXPECT_EQ(with, without) << width << "x" << height << ", eye (" << state.cameraEye.x << ", "
                                 << state.cameraEye.y << ", " << state.cameraEye.z << ")";
    }
};

TEST_F(SceneShortcuts, Tessel0AsItBacksAway) {
    build(tessel0::buildScene);
    for (const std::int32_t seconds : {0, 1, 4, 30}) {
        tessel0::animateCamera(state, seconds);
        expectTheSameFrames(80, 50);
        expectTheSameFrames(320, 200);
    }
}

TEST_F(SceneShortcuts, Tessel4RoundItsOrbit) {
    build(tessel4::buildScene);
    for (const double seconds : {0.0, 3.3, 12.7, 20.0, 34.9}) {
        tessel4::animateCamera(state, seconds);
        expectTheSameFrames(80, 50);
        expectTheSameFrames(320, 200);
    }
}

}  // namespace
}  // namespace scenes
