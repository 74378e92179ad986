// The row's pixels on four and eight lanes against the plain loop: whole frames of every
// reference scene from many seeded cameras, at the designed grid, odd widths and HD, and from the
// edges of the tests (eyes on a tube's axis, in the plane of a torus, inside objects, NaN), must
// agree byte for byte, and leave every object's carried state the same.
#include "raytracer/row_pixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "raytracer/float_lanes.h"
#include "raytracer/frame_render.h"
#include "tests/raytracer/reference_scenes.h"
#include "tests/raytracer/tracer_fixture.h"

namespace raytracer::reference {
namespace {

using Image = std::vector<std::uint8_t>;

struct View {
    Vec3 eye;
    Vec3 target;
};

class RowPixelsLanesTest : public TracerTest {
  protected:
    void SetUp() override {
        if (lanes::widest() < 4) {
            GTEST_SKIP() << "the plain loop alone on this processor";
        }
    }

    // Each view rendered by the plain loop and on every width of lanes the processor has, one
    // after the other in the same World, so each also starts from what the last frame left.
    static void expectSameFrames(void (*build)(Scene&), const std::vector<View>& views, int width,
                                 int height) {
        Scene scene;
        build(scene);
        World& world = scene.world;
        world.setSize(width, height);
        const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
        for (std::size_t v = 0; v < views.size(); ++v) {
            Image expected(bytes, 0x3C);
            world.rowLanes = 1;
            scene.aim(views[v].eye, views[v].target);
            renderFrame(world, expected.data());
            std::vector<std::uint8_t> carried;
            for (int i = 0; i < world.objectCount; ++i) {
                carried.push_back(world.objects[i]->carriedState());
            }
            for (const int lanes : {4, 8}) {
                if (lanes > raytracer::lanes::widest()) {
                    continue;
                }
                Image image(bytes, 0x3C);
                world.rowLanes = lanes;
                scene.aim(views[v].eye, views[v].target);
                renderFrame(world, image.data());
                ASSERT_EQ(image, expected)
                    << lanes << " lanes, view " << v << " of " << width << "x" << height;
                for (int i = 0; i < world.objectCount; ++i) {
                    ASSERT_EQ(world.objects[i]->carriedState(), carried[i])
                        << lanes << " lanes, view " << v << ", object " << i;
                }
            }
        }
    }
};

// Eyes anywhere within a few units of the scene, looking at points near its middle.
std::vector<View> seededViews(unsigned seed, int count) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> place(-4.0f, 4.0f);
    std::uniform_real_distribution<float> near(-1.0f, 1.0f);
    std::vector<View> views;
    for (int i = 0; i < count; ++i) {
        views.push_back({{place(random), place(random), place(random)},
                         {near(random), near(random), near(random)}});
    }
    return views;
}

using Build = void (*)(Scene&);
const Build kScenes[] = {buildTesselRow,    buildTesselCave, buildSpheres,      buildSlantedTubes,
                         buildInsideTube,   buildTori,       buildInsideSphere, buildShadows,
                         buildPokingSphere, buildManyLights};

TEST_F(RowPixelsLanesTest, EveryReferenceSceneFromSeededViews) {
    unsigned seed = 1;
    for (const Build build : kScenes) {
        SCOPED_TRACE(seed);
        expectSameFrames(build, seededViews(seed, 12), 80, 50);
        expectSameFrames(build, seededViews(seed + 100, 3), 320, 200);
        // Widths that end in a part block.
        expectSameFrames(build, seededViews(seed + 200, 3), 37, 23);
        expectSameFrames(build, seededViews(seed + 300, 3), 3, 2);
        ++seed;
    }
}

TEST_F(RowPixelsLanesTest, TheSceneProgramsPathsAtHighResolution) {
    expectSameFrames(buildTesselRow, {{tesselRowEye(0), {}}, {tesselRowEye(4), {}}}, 1280, 800);
    expectSameFrames(buildTesselCave, {{tesselCaveEye(0.0), {}}, {tesselCaveEye(2.3), {}}}, 1280,
                     800);
}

// Rays along and across the axes, grazing the objects' outlines, eyes inside and not a number.
TEST_F(RowPixelsLanesTest, TheEdgesOfTheTests) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const std::vector<View> views = {
        {{0.0f, 0.0f, -3.0f}, {0.0f, 0.0f, 0.0f}},    // along z through the middle
        {{0.0f, 3.0f, 0.001f}, {0.0f, 0.0f, 0.0f}},   // nearly straight down
        {{3.0f, 0.0f, 0.0f}, {-3.0f, 0.0f, 0.0f}},    // along x
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},     // from the middle
        {{0.0f, 0.5f, -0.2f}, {0.0f, 0.5f, 2.0f}},    // level with a ring's plane
        {{-0.6f, 0.0f, -2.0f}, {-0.6f, 0.0f, 0.0f}},  // the row's side
        {{kNaN, 0.0f, -2.0f}, {0.0f, 0.0f, 0.0f}},
        {{0.0f, 0.0f, -2.0f}, {kNaN, kNaN, kNaN}},
        {{0.0f, kInfinity, -2.0f}, {0.0f, 0.0f, 0.0f}},
        {{0.0f, 0.0f, -2.0f}, {0.0f, 0.0f, -2.0f}},  // no direction at all
    };
    for (const Build build : kScenes) {
        expectSameFrames(build, views, 80, 50);
        expectSameFrames(build, views, 41, 25);
    }
}

// Objects whose every test meets NaN or an infinity, among ordinary ones.
TEST_F(RowPixelsLanesTest, NotANumberAndInfinities) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    static float size = 0.0f;
    const auto build = [](Scene& scene) {
        const Material own{{0.8f, 0.7f, 0.2f}, {1, 1, 1}, 0x8};
        scene.addTube({0, 0, 0}, {0, 1, 0}, size, 1.0f, own);
        scene.addSphere({0.3f, 0.1f, 0.0f}, size, own);
        scene.addTube({-0.5f, 0, 0}, {0, 1, 0}, 0.2f, size, own);
        scene.addSphere({0.0f, -0.4f, 0.0f}, 0.3f, own);
        scene.addLight({0.0f, 2.0f, -2.0f}, {1, 1, 1}, kLightOn | kLightIlluminates);
    };
    for (const float value : {kNaN, kInfinity, -kInfinity}) {
        SCOPED_TRACE(value);
        size = value;
        expectSameFrames(build, seededViews(7, 4), 41, 25);
    }
}

// Every shading level a pixel may have: none, no mirror's, and more than the scene programs'.
TEST_F(RowPixelsLanesTest, EveryDepthOfShading) {
    static int depth = 0;
    const auto build = [](Scene& scene) {
        buildManyLights(scene);
        scene.world.maxDepth = depth;
    };
    for (const int value : {-1, 0, 1, 4}) {
        SCOPED_TRACE(value);
        depth = value;
        expectSameFrames(build,
                         {{{0.3f, 0.4f, -3.0f}, {}},
                          {{2.0f, 1.0f, -2.0f}, {0.0f, 0.2f, 0.0f}},
                          {{-1.0f, 2.0f, -2.5f}, {}},
                          {{0.0f, -0.3f, 0.0f}, {0.5f, 0.0f, 1.0f}}},
                         80, 50);
    }
}

// A tube seen end on from its axis, from in front and from inside: the tests that fall back to
// the far root leave the inner wall side for the pixels after them.
TEST_F(RowPixelsLanesTest, EyesOnATubesAxis) {
    const std::vector<View> views = {{{0.0f, 0.0f, -3.0f}, {0.0f, 0.0f, 0.0f}},
                                     {{0.0f, 0.0f, -0.2f}, {0.0f, 0.0f, 1.0f}},
                                     {{0.0f, 0.01f, 0.0f}, {0.0f, 0.01f, -1.0f}}};
    expectSameFrames(
        [](Scene& scene) {
            scene.addTube({0, 0, 0}, {0, 0, 1}, 0.3f, 1.5f, {{0.8f, 0.7f, 0.2f}, {1, 1, 1}, 0x8});
            scene.addSphere({0.5f, 0.0f, 0.5f}, 0.2f, {{0.2f, 0.4f, 0.9f}, {1, 1, 1}, 0x8});
            scene.addLight({0.0f, 0.9f, -1.0f}, {1, 1, 1}, kLightOn | kLightIlluminates, 0.1f);
        },
        views, 80, 50);
}

// The lanes take rows of spheres, tubes and tori, and leave a row with an object of any other
// class to the plain loop, which gives it its own test.
class CountedSphere : public Sphere {
  public:
    using Sphere::Sphere;
    void intersectPixel() override {
        ++tests;
        Sphere::intersectPixel();
    }
    std::unique_ptr<SceneObject> clone() const override { return cloneOf(*this); }
    void copyFrom(const SceneObject& other) override { copyKeepingWorld(*this, other); }
    int tests = 0;
};

TEST_F(RowPixelsLanesTest, TakeTheKnownShapesOnlyAndLeaveOthersToThePlainLoop) {
    Scene scene;
    buildTesselRow(scene);
    World& world = scene.world;
    world.setSize(80, 50);
    scene.aim(tesselRowEye(1), {0, 0, 0});
    Image image(80 * 50 * 4 * 2);
    beginFrame(world, image.data());
    while (!renderRow(world)) {
    }
    EXPECT_TRUE(renderRowPixelsLanes(world, 4));

    CountedSphere counted({0.0f, 0.0f, 0.0f}, {0, 1, 0}, &world, {{1, 1, 1}, {1, 1, 1}, 0}, 0.5f);
    counted.enabled = 1;
    world.setSize(80, 50);
    scene.aim({0.0f, 0.0f, -2.0f}, {0, 0, 0});
    renderFrame(world, image.data());
    EXPECT_GT(counted.tests, 0);
}

}  // namespace
}  // namespace raytracer::reference
