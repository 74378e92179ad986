#include "raytracer/row_threads.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "raytracer/frame_render.h"
#include "tests/raytracer/reference_scenes.h"
#include "tests/raytracer/tracer_fixture.h"

namespace raytracer::reference {
namespace {

using Image = std::vector<std::uint8_t>;

// The same scene built twice, one rendered by renderFrame, the other by RowThreads, frame after
// frame from the same cameras: frames and the objects' carried states must agree throughout.
class RowThreadsTest : public TracerTest {
  protected:
    void expectSameFrames(void (*build)(Scene&), const std::vector<Vec3>& eyes, int width,
                          int height, int pixelsPerThread = 1) {
        Scene plain;
        Scene threaded;
        build(plain);
        build(threaded);
        plain.world.setSize(width, height);
        threaded.world.setSize(width, height);
        const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
        for (const int threads : {1, 2, 3, 8}) {
            RowThreads rowThreads(threads, pixelsPerThread);
            for (std::size_t frame = 0; frame < eyes.size(); ++frame) {
                Image expected(bytes, 0x3C);
                Image image(bytes, 0x3C);
                plain.aim(eyes[frame], {0, 0, 0});
                threaded.aim(eyes[frame], {0, 0, 0});
                renderFrame(plain.world, expected.data());
                rowThreads.renderFrame(threaded.world, image.data());
                ASSERT_EQ(image, expected) << threads << " threads, frame " << frame;
                for (int i = 0; i < plain.world.objectCount; ++i) {
                    ASSERT_EQ(threaded.world.objects[i]->carriedState(),
                              plain.world.objects[i]->carriedState())
                        << threads << " threads, frame " << frame << ", object " << i;
                }
            }
        }
    }
};

TEST_F(RowThreadsTest, RowSceneAsItBacksAway) {
    std::vector<Vec3> eyes;
    for (int seconds = 0; seconds < 6; ++seconds) {
        eyes.push_back(tesselRowEye(seconds));
    }
    expectSameFrames(buildTesselRow, eyes, 320, 200);
    expectSameFrames(buildTesselRow, eyes, 80, 50);
}

TEST_F(RowThreadsTest, CaveSceneRoundItsOrbit) {
    std::vector<Vec3> eyes;
    for (double seconds = 0; seconds < 6.3; seconds += 0.9) {
        eyes.push_back(tesselCaveEye(seconds));
    }
    expectSameFrames(buildTesselCave, eyes, 320, 200);
}

TEST_F(RowThreadsTest, FewerRowsThanThreads) {
    expectSameFrames(buildTesselRow, {tesselRowEye(1)}, 7, 2);
    expectSameFrames(buildTesselRow, {tesselRowEye(1)}, 320, 1);
}

// Frames too small for all the threads take some of them, or only the caller's.
TEST_F(RowThreadsTest, SmallFramesOnFewerThreads) {
    const std::vector<Vec3> eyes{tesselRowEye(0), tesselRowEye(2), tesselRowEye(1)};
    expectSameFrames(buildTesselRow, eyes, 80, 50, 80 * 50 / 2);
    expectSameFrames(buildTesselRow, eyes, 80, 50, 80 * 50);
}

// A mirror left of a tube seen end on from inside the line of its axis: every test of the tube
// falls back to the far root (its inner wall), so each row leaves the next one the inside
// normal, which the mirror's reflections of the tube read before the row reaches the tube.
void buildMirrorBesideATube(Scene& scene) {
    const Material mirror{{0.6f, 0.6f, 0.6f}, {1, 1, 1}, kReflective | kReceivesShadows};
    const Material wall{{1.0f, 0.5f, 0.2f}, {0, 0, 0}, kReceivesShadows};
    scene.addSphere({-1.2f, 0.0f, 1.0f}, 0.5f, mirror);
    scene.addTube({0.0f, 0.0f, 3.0f}, {0, 0, 1}, 0.6f, 2.0f, wall);
    scene.addLight({0.3f, 0.2f, -1.0f}, {3, 3, 3}, kLightOn | kLightIlluminates);
}

TEST_F(RowThreadsTest, RowsGetTheWallSideTheRowsBeforeThemLeft) {
    const std::vector<Vec3> eyes{{0.0f, 0.0f, -1.0f}, {0.05f, 0.02f, -1.2f}, {0.1f, 0.0f, -0.8f}};
    expectSameFrames(buildMirrorBesideATube, eyes, 320, 200);
}

// Sets its span on every third row only, as a sphere does on rows its conic reaches, keeping it
// on the others, the first rows of a frame keeping the previous frame's; the span moves from
// frame to frame. Hit wherever it is tested.
class SpanKeeper : public SceneObject {
  public:
    explicit SpanKeeper(World* world)
        : SceneObject({0, 0, 0}, {0, 0, 1}, world, {{1, 0.5f, 0.25f}, {0, 0, 0}, 0}) {
        enabled = 1;
    }

    void prepareFrame() override {
        frameState = kFrameVisible;
        rowStart = 0;
        rowEnd = world->height;
        depthKey = 0;
        ++frame;
    }
    void prepareRow() override {
        rowState = kRowActive;
        if (world->row % 3 == 1) {
            columnStart = (world->row * 5 + frame * 11) % world->width;
            columnEnd = columnStart + 9;
        }
    }
    void intersectPixel() override { hitDistance = 1; }
    Vec3 normalAt(const Vec3&) const override { return {0, 0, -1}; }
    float intersectRay(const Vec3&, const Vec3&, float) const override { return kMiss; }
    std::unique_ptr<SceneObject> clone() const override { return cloneOf(*this); }
    void copyFrom(const SceneObject& other) override { copyKeepingWorld(*this, other); }

    int frame = 0;
};

TEST_F(RowThreadsTest, RowsGetTheSpansTheRowsBeforeThemLeft) {
    World plain(64, 40);
    World threaded(64, 40);
    SpanKeeper plainKeeper(&plain);
    SpanKeeper threadedKeeper(&threaded);
    for (World* world : {&plain, &threaded}) {
        aimAtOrigin(*world, {0, 0, -2});
        world->ambient = {1, 1, 1};
    }
    RowThreads rowThreads(4);
    for (int frame = 0; frame < 5; ++frame) {
        Image expected(64 * 40 * 4, 0);
        Image image(64 * 40 * 4, 0);
        renderFrame(plain, expected.data());
        rowThreads.renderFrame(threaded, image.data());
        ASSERT_EQ(image, expected) << "frame " << frame;
    }
}

}  // namespace
}  // namespace raytracer::reference
