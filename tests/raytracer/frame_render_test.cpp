#include "raytracer/frame_render.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "raytracer/light.h"
#include "raytracer/scene_object.h"
#include "raytracer/shading.h"
#include "raytracer/sphere.h"
#include "tests/raytracer/reference_scenes.h"
#include "tests/raytracer/tracer_fixture.h"

namespace raytracer {
namespace {

// The image is filled with this beforehand, so that a byte the renderer skips can be told from one
// it sets to 0.
constexpr std::uint8_t kUntouched = 0xAB;

// Covers the whole screen with a fixed depth key and a fixed hit parameter, and records what
// the renderer asks of it. With no lights and a white ambient a pixel it wins shows its colour.
class ScriptedObject : public SceneObject {
  public:
    ScriptedObject(World* world, float key, float hit, const Vec3& color)
        : SceneObject({0, 0, 0}, {0, 0, 1}, world, {color, {0, 0, 0}, 0}), key(key), hit(hit) {
        enabled = 1;
    }

    // The ranges are half open: rows 0 to height - 1 here and columns 0 to width - 1 in
    // prepareRow, which makes 4000 tested pixels on the 80 by 50 grid.
    void prepareFrame() override {
        ++framesPrepared;
        frameState = kFrameVisible;
        rowStart = 0;
        rowEnd = world->height;
        depthKey = key;
    }
    void prepareRow() override {
        rowState = kRowActive;
        columnStart = 0;
        columnEnd = world->width;
    }
    // Records the sample even when the scripted hit is kMiss, so an empty list means that the
    // renderer never asked.
    void intersectPixel() override {
        samples.emplace_back(world->pixelX, world->rowY);
        hitDistance = hit;
    }
    Vec3 normalAt(const Vec3&) const override { return {0, 0, -1}; }
    float intersectRay(const Vec3&, const Vec3&, float) const override { return kMiss; }
    std::unique_ptr<SceneObject> clone() const override { return cloneOf(*this); }
    void copyFrom(const SceneObject& other) override { copyKeepingWorld(*this, other); }

    float key;
    float hit;
    int framesPrepared = 0;
    std::vector<std::pair<float, float>> samples;  // (pixelX, rowY) of every tested pixel
};

constexpr Vec3 kRed{1, 0, 0};
constexpr Vec3 kGreen{0, 1, 0};
constexpr Vec3 kBlue{0, 0, 1};

class FrameTest : public TracerTest {
  protected:
    // Replaces the 320 by 200 size given at construction; on a screen running from -1 to 1, the
    // steps become 2 / 80 = 0.025 and 2 / 50 = 0.04.
    FrameTest() {
        world.setSize(80, 50);
        aimAtOrigin(world, {0, 0, -2});
        world.ambient = {1, 1, 1};
    }

    // The pointer stays good while more objects are added: the vector may move its unique_ptrs,
    // but not the objects they own.
    ScriptedObject* addScripted(float key, float hit, const Vec3& color = kRed) {
        objects.push_back(std::make_unique<ScriptedObject>(&world, key, hit, color));
        return static_cast<ScriptedObject*>(objects.back().get());
    }

    void render() { renderFrame(world, image.data()); }

    // Blue, green, red and the untouched fourth byte.
    std::array<std::uint8_t, 4> pixel(int column, int row) const {
        // The row length is fixed at 80, so this fits only an 80 column frame. Pixel (79, 49)
        // starts at (49 * 80 + 79) * 4 = 15996, the last four of 16000 bytes.
        const std::size_t at = (static_cast<std::size_t>(row) * 80 + column) * 4;
        return {image[at], image[at + 1], image[at + 2], image[at + 3]};
    }

    std::vector<SceneObject*> active() const {
        return {world.activeObjects.begin(), world.activeObjects.begin() + world.activeCount};
    }

    // Declared before the objects, so it is destroyed after them; they hold a pointer to it.
    World world{320, 200};
    std::vector<std::unique_ptr<SceneObject>> objects;
    std::vector<std::uint8_t> image = std::vector<std::uint8_t>(80 * 50 * 4, kUntouched);
};

using Bytes = std::array<std::uint8_t, 4>;

TEST_F(FrameTest, EmptySceneIsTheBackgroundEverywhere) {
    render();
    for (std::size_t i = 0; i < image.size(); ++i) {
        ASSERT_EQ(image[i], i % 4 == 3 ? kUntouched : 0) << i;
    }
}

struct StoreCase {
    // Red, green, blue here, but blue, green, red in the expected bytes: {0.5, 1, 0.25} scales to
    // 127.5, 255 and 63.75 and is stored as 64, 255, 128.
    Vec3 background;
    Bytes expected;
};

class StoreTest : public FrameTest, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(StoreTest, ChannelsRoundToEvenAndSaturate) {
    world.background = GetParam().background;
    render();
    EXPECT_EQ(pixel(0, 0), GetParam().expected);
    EXPECT_EQ(pixel(79, 49), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoreTest,
                         ::testing::Values(
                             // 127.5 rounds to the even 128; 63.75 to 64.
                             StoreCase{{0.5f, 1.0f, 0.25f}, {64, 255, 128, kUntouched}},
                             StoreCase{{2.0f, 0.0f, 1.0f}, {255, 0, 255, kUntouched}},
                             StoreCase{{0.0f, 1000.0f, 1.0f / 255.0f}, {1, 255, 0, kUntouched}},
                             StoreCase{{2.5f / 255.0f, 1.5f / 255.0f, 0.0f},
                                       {0, 2, 2, kUntouched}}));

// Column c samples x = -1 + (c + 1) * 0.025 and row r samples y = -1 + (r + 1) * 0.04. That gives
// -0.975 and -0.96 for the first pixel, 1 and 1 for the last, and 0 for column 39 and row 24.
TEST_F(FrameTest, PixelsSampleOneStepInFromTheTopLeftEdge) {
    const ScriptedObject* probe = addScripted(0, kMiss);
    render();
    ASSERT_EQ(probe->samples.size(), 80u * 50u);
    EXPECT_FLOAT_EQ(probe->samples.front().first, -0.975f);
    EXPECT_FLOAT_EQ(probe->samples.front().second, -0.96f);
    EXPECT_NEAR(probe->samples.back().first, 1.0f, 1e-6f);
    EXPECT_NEAR(probe->samples.back().second, 1.0f, 1e-6f);
    // Column 39 of row 24 is the centre of the screen.
    EXPECT_NEAR(probe->samples[24 * 80 + 39].first, 0.0f, 1e-6f);
    EXPECT_NEAR(probe->samples[24 * 80 + 39].second, 0.0f, 1e-6f);
}

TEST_F(FrameTest, CameraDerivationRescalesTheInputs) {
    world.sidePoint = {0.5f, 0, 0};  // half a unit: the view axis doubles
    // The camera inputs are rewritten too: with the eye at z = -2 and back near (0, 0, -4),
    // lookPoint ends near (0, 0, 2) and sidePoint near (1, 0, 2). To repeat a view, aim again.
    beginFrame(world, image.data());
    EXPECT_NEAR(world.right.x, 1.0f, 1e-4f);
    EXPECT_NEAR(world.back.z, -4.0f, 4e-4f);
    EXPECT_NEAR(world.up.y, -0.75f, 1e-4f);  // down in the world
    EXPECT_EQ(world.right.y, 0.0f);
    EXPECT_EQ(world.up.x, 0.0f);
    // Exact, although up.y is held only to 1e-4: 0.75 * 0.75 = 0.5625.
    EXPECT_EQ(world.upLengthSquared, 0.5625f);
    EXPECT_EQ(world.lookPoint, world.eye - world.back);
    EXPECT_EQ(world.sidePoint, world.right + world.lookPoint);
    EXPECT_EQ(world.backLengthSquared, dot(world.back, world.back));
    EXPECT_EQ(world.columnStep, world.right * 0.025f);
    EXPECT_EQ(world.rowStep, world.up * 0.04f);
}

TEST_F(FrameTest, SizeChangeAloneKeepsTheAxes) {
    render();
    const Vec3 up = world.up;
    world.setSize(40, 25);
    // The end of a frame leaves this flag set, so it has to be cleared by hand for the axes to be
    // kept.
    world.cameraChanged = 0;
    world.up = up * 2.0f;  // the derivation, if it ran, would undo this
    renderFrame(world, image.data());
    EXPECT_EQ(world.up, up * 2.0f);
    EXPECT_EQ(world.pixelStepX, 0.05f);
    EXPECT_EQ(world.pixelStepY, 0.08f);
    EXPECT_EQ(world.halfWidth, 20.0f);
    EXPECT_EQ(world.columnStep, world.right * 0.05f);
    EXPECT_EQ(world.rowStep, world.up * 0.08f);
}

TEST_F(FrameTest, EndOfFrameClearsOnlyTheSizeFlag) {
    render();
    EXPECT_EQ(world.sizeChanged, 0);
    EXPECT_EQ(world.cameraChanged, 1);
}

TEST_F(FrameTest, GridWithoutRowsIsNotRendered) {
    world.setSize(80, 0);
    render();
    // Still set, so the frame did not reach the step that clears it.
    EXPECT_EQ(world.sizeChanged, 1);
    for (const std::uint8_t byte : image) {
        ASSERT_EQ(byte, kUntouched);
    }
}

// An object goes ahead of those already listed with the same key, so the three with key 1 come out
// in reverse order of creation, and key 2, created first, ends last.
TEST_F(FrameTest, ActiveObjectsSortByKeyAndEqualKeysReverse) {
    SceneObject* late = addScripted(2, kMiss);
    SceneObject* first = addScripted(1, kMiss);
    SceneObject* second = addScripted(1, kMiss);
    SceneObject* third = addScripted(1, kMiss);
    beginFrame(world, image.data());
    EXPECT_EQ(active(), (std::vector<SceneObject*>{third, second, first, late}));
}

TEST_F(FrameTest, DisabledObjectIsNeverPreparedNorListed) {
    ScriptedObject* disabled = addScripted(0, 1, kRed);
    disabled->enabled = 0;
    render();
    EXPECT_EQ(disabled->framesPrepared, 0);
    EXPECT_TRUE(disabled->samples.empty());
    EXPECT_EQ(world.activeCount, 0);
    EXPECT_EQ(pixel(40, 25), (Bytes{0, 0, 0, kUntouched}));
}

TEST_F(FrameTest, EqualHitsGoToTheEarlierListEntry) {
    // Both hit at 1, and a later entry has to be strictly nearer to take the pixel.
    addScripted(0, 1, kRed);
    addScripted(0, 1, kGreen);  // registered later, listed first
    render();
    EXPECT_EQ(pixel(40, 25), (Bytes{0, 255, 0, kUntouched}));
}

struct FarLimitCase {
    const char* name;
    float firstHit;  // key 0
    float laterHit;  // key 0.5, later in the list
    Bytes expected;
};

class FarLimitTest : public FrameTest, public ::testing::WithParamInterface<FarLimitCase> {};

// The limit is 15 and exclusive: 14.999 counts, 15 does not. The keys 0 and 0.5 lie below every
// first hit, so the early stop never hides the later object.
TEST_P(FarLimitTest, HitsAtTheLimitOrBeyondDoNotCount) {
    addScripted(0, GetParam().firstHit, kRed);
    addScripted(0.5f, GetParam().laterHit, kBlue);
    render();
    EXPECT_EQ(pixel(40, 25), GetParam().expected);
}

constexpr Bytes kRedPixel{0, 0, 255, kUntouched};
constexpr Bytes kBluePixel{255, 0, 0, kUntouched};
constexpr Bytes kBlackPixel{0, 0, 0, kUntouched};

INSTANTIATE_TEST_SUITE_P(
    Cases, FarLimitTest,
    ::testing::Values(FarLimitCase{"AtTheLimit", 15.0f, kMiss, kBlackPixel},
                      FarLimitCase{"LaterObjectBelowTheLimit", 15.0f, 14.99f, kBluePixel},
                      FarLimitCase{"JustBelowTheLimit", 14.999f, kMiss, kRedPixel},
                      FarLimitCase{"LaterObjectNearer", 14.0f, 13.0f, kBluePixel},
                      FarLimitCase{"LaterObjectBeyond", 14.0f, 16.0f, kRedPixel}),
    CaseName());

struct StopCase {
    const char* name;
    float laterKey;
    // Nearer than the first object's 1 even when the key says otherwise: behind a key of 1.5, a
    // hit at 0.5 would turn the pixel blue if the search went on, so red shows that it stopped.
    float laterHit;
    bool laterTested;
    Bytes expected;
};

class SearchStopTest : public FrameTest, public ::testing::WithParamInterface<StopCase> {};

// The first object hits at 1; the later one is tested unless its key lies beyond that.
TEST_P(SearchStopTest, StopsOnceTheHitIsNearerThanTheNextKey) {
    addScripted(0, 1.0f, kRed);
    const ScriptedObject* later = addScripted(GetParam().laterKey, GetParam().laterHit, kBlue);
    render();
    EXPECT_EQ(!later->samples.empty(), GetParam().laterTested);
    EXPECT_EQ(pixel(40, 25), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchStopTest,
    ::testing::Values(StopCase{"KeyEqualToTheHit", 1.0f, 0.5f, true, kBluePixel},
                      StopCase{"KeyBeyondTheHit", 1.5f, 0.5f, false, kRedPixel}),
    CaseName());

// The listed lights share 0x1; beyond that, 0x10 puts a light in the halo list and 0x4 in the
// shading list, so 0x15 lands in both. Each list keeps the order of creation.
TEST_F(FrameTest, LightListsFollowTheFlags) {
    Light both({0, 1, 0}, &world, {1, 1, 1});
    both.flags = 0x15;
    Light haloOnly({0, 2, 0}, &world, {1, 1, 1});
    haloOnly.flags = 0x11;
    Light shadowing({0, 3, 0}, &world, {1, 1, 1});
    shadowing.flags = 0x0D;
    Light off({0, 4, 0}, &world, {1, 1, 1});
    off.flags = kLightIlluminates | kLightHalo;
    beginFrame(world, image.data());
    ASSERT_EQ(world.haloLightCount, 2);
    EXPECT_EQ(world.haloLights[0], &both);
    EXPECT_EQ(world.haloLights[1], &haloOnly);
    ASSERT_EQ(world.shadingLightCount, 2);
    EXPECT_EQ(world.shadingLights[0], &both);
    EXPECT_EQ(world.shadingLights[1], &shadowing);
    EXPECT_EQ(haloOnly.toLight, haloOnly.position - world.eye);
    EXPECT_EQ(haloOnly.eyeDistanceSquared, dot(haloOnly.toLight, haloOnly.toLight));
    EXPECT_EQ(off.eyeDistanceSquared, 0.0f);
}

// The World keeps the last pixel's ray after the frame: the light's strength there is known.
// The axes are kept from the first frame, so that every frame casts the same rays.
TEST_F(FrameTest, HaloAtTheThresholdAddsNothing) {
    Light light({0.8f, 0.6f, 1.0f}, &world, {1000, 1000, 1000});
    light.flags = kLightOn;
    light.setHaloRadius(0.06f);
    render();
    world.cameraChanged = 0;
    light.updateHaloInterval();
    const float strength = haloStrength(light, false, 0);
    ASSERT_GT(strength * 1000 * 255, 1.0f);

    world.haloThreshold = strength;
    render();
    EXPECT_EQ(pixel(79, 49), kBlackPixel);
    world.haloThreshold = std::nextafter(strength, 0.0f);
    render();
    EXPECT_NE(pixel(79, 49), kBlackPixel);
}

// With the example view, a sphere of radius 0.25 spans rows 17 to 32 and, on row 24, the
// columns 30 to 49, although the rays of some pixels just outside meet it too.
TEST_F(FrameTest, SphereShowsOnlyInsideItsSpans) {
    Sphere sphere({0, 0, 0}, {0, 1, 0}, &world, kPlainWhite, 0.25f);
    sphere.enabled = 1;
    render();
    const Bytes white{255, 255, 255, kUntouched};
    EXPECT_EQ(pixel(39, 24), white);
    EXPECT_EQ(pixel(30, 24), white);
    EXPECT_EQ(pixel(49, 24), white);
    EXPECT_EQ(pixel(39, 17), white);
    EXPECT_EQ(pixel(29, 24), kBlackPixel);
    EXPECT_EQ(pixel(39, 16), kBlackPixel);
}

// A shadow-receiving mirror with a shadow-casting light; a disabled sphere that would block the
// light, stand in the reflection and in front of the mirror changes nothing.
TEST_F(FrameTest, DisabledObjectNeitherShadowsNorReflects) {
    Sphere mirror({0, 0, 1}, {0, 1, 0}, &world,
                  {{0.5f, 0.5f, 0.5f}, {1, 1, 1}, kReflective | kReceivesShadows}, 1.0f);
    mirror.enabled = 1;
    Light light({0, 0, -3}, &world, {4, 4, 4});
    light.flags = kLightOn | kLightIlluminates | kLightCastsShadows;
    world.ambient = {0.1f, 0.1f, 0.1f};
    render();
    const std::vector<std::uint8_t> without = image;

    Sphere blocker({0, 0, -1.5f}, {0, 1, 0}, &world, kPlainWhite, 0.3f);
    render();
    EXPECT_EQ(image, without);
    blocker.enabled = 1;
    render();
    EXPECT_NE(image, without);
}

// The frame's shortcuts (the rows' lists of the objects they can hit, the tubes' strips, the tori's
// skipped quartics, the shadow cones) must leave every pixel as it is without them: each scene
// kind from several places, to the bit. The rows' lists must leave objects out somewhere; each
// object's shortcut shows that it fires in that object's own tests.
TEST_F(TracerTest, ShortcutsLeaveEveryFrameUnchanged) {
    using namespace reference;
    const struct {
        void (*build)(Scene&);
        std::vector<Vec3> eyes;
    } views[] = {
        {buildTesselRow, {tesselRowEye(0), tesselRowEye(4), {0.3f, 0.2f, -0.8f}}},
        {buildTesselCave, {tesselCaveEye(0.0), tesselCaveEye(2.0), tesselCaveEye(4.5)}},
        {buildSpheres, {{0, 0.5f, -4}, {2, 1, -2}}},
        {buildSlantedTubes, {{0, 0, -3}, {1.5f, 0.5f, -1}}},
        {buildInsideTube, {{0.1f, -0.1f, -1.5f}, {0.2f, 0.1f, 0.5f}}},
        {buildTori, {{0, 0.4f, -3}, {-1, 2, -1}}},
        {buildInsideSphere, {{0, 0.2f, -3}, {1, -1, 2}}},
        {buildShadows, {{0.5f, 1.5f, -4}, {-2, 0.5f, -2}}},
        {buildPokingSphere, {{1.2f, 0, -3}}},
    };
    int shortRows = 0;
    for (const auto& view : views) {
        for (const Vec3& eye : view.eyes) {
            Scene scene;
            view.build(scene);
            scene.world.setSize(160, 100);
            scene.aim(eye, {0, 0, 0});
            std::vector<std::uint8_t> shortcuts(160 * 100 * 4);
            beginFrame(scene.world, shortcuts.data());
            for (bool last = false; !last;) {
                last = renderRow(scene.world);
                shortRows += scene.world.rowObjectCount < scene.world.activeCount ? 1 : 0;
            }
            endFrame(scene.world);

            scene.world.shortcutsEnabled = false;
            scene.aim(eye, {0, 0, 0});
            std::vector<std::uint8_t> without(shortcuts.size());
            renderFrame(scene.world, without.data());
            EXPECT_EQ(shortcuts, without)
                << "eye (" << eye.x << ", " << eye.y << ", " << eye.z << ")";
        }
    }
    EXPECT_GT(shortRows, 1000);
}

// NaN compares false with everything, so no order by key can be relied on. The count read
// afterwards is the one the last row left.
TEST_F(FrameTest, RowsListEveryObjectWhenADepthKeyIsNaN) {
    addScripted(0, 1.0f, kRed);
    addScripted(std::numeric_limits<float>::quiet_NaN(), 0.5f, kBlue);
    addScripted(2.0f, 0.25f, kGreen);
    render();
    EXPECT_FALSE(world.depthKeysInOrder);
    EXPECT_EQ(world.rowObjectCount, 3);
}

}  // namespace
}  // namespace raytracer
