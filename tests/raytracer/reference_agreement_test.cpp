// The renderer against the reference tracer: on scenes of every kind of object, seen from several
// places, at the scene programs' grid and at the display's size, the renderer must show the same
// object as the reference on nearly every pixel, in nearly the same colour. Every pixel where the
// object differs must be owed to one of the renderer's known approximations; the figures are
// printed per scene and camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "raytracer/frame_render.h"
#include "tests/raytracer/reference_scenes.h"
#include "tests/raytracer/reference_tracer.h"
#include "tests/raytracer/tracer_fixture.h"

namespace raytracer::reference {
namespace {

struct Camera {
    Vec3 eye;
    Vec3 target;
};

struct AgreementCase {
    const char* name;
    void (*build)(Scene&);
    std::vector<Camera> cameras;
};

struct GridSize {
    int width;
    int height;
    // Share of pixels that must show the reference's object. The spans skip a rim of one or two
    // pixels on the left and top of each outline, which weighs more on the coarse grid.
    double agreement;
    // How many of the case's cameras: 0 for all of them.
    std::size_t cameras = 0;
};

// Why the renderer shows another object than the reference.
enum class Reason {
    kSpan,        // the reference's object was not tested there: the pixel lies outside its
                  // span, on the rim of its outline
    kDepthKey,    // the search ended early: a farther hit was nearer than the object's depthKey
    kSolver,      // the single-precision torus quartic, without tolerance, found other roots
    kTie,         // both objects are hit at parameters too close for single precision to order
    kSilhouette,  // the renderer's object borders the pixel in the reference's image
    kUnexplained,
};
constexpr int kReasonCount = 6;
constexpr std::array<const char*, kReasonCount> kReasonNames{"span", "depth key",  "solver",
                                                             "tie",  "silhouette", "unexplained"};

// How deep, in pixels, the spans' rounding may cut into an object's outline.
constexpr int kSpanRim = 2;
// Hit parameters closer than this, relative to their size, are a tie that single precision may
// settle either way.
constexpr double kTieTolerance = 1e-3;
// The renderer's torus root differs from the reference's when farther from it than this,
// relative to its size.
constexpr double kRootTolerance = 1e-3;
// Outside the spans' rim, the share of pixels that must show the reference's object.
constexpr double kAgreementBeyondRim = 0.99;
// Colours, on the pixels where the objects agree: the mean difference of a channel, in levels of
// 255, and the share of pixels whose channels all lie within kFewLevels. The rest lie on the
// edges of shadows, highlights and reflected objects.
constexpr double kMeanLevels = 0.25;
constexpr int kFewLevels = 4;
constexpr double kCloseShare = 0.985;

// A pixel of the identity pass whose colour is no object's.
constexpr int kNotAnObject = -2;

// The state a pixel gives the objects' tests.
struct PixelState {
    float rowY;
    float pixelX;
    Vec3 rayDir;
    Vec3 rayDirUnit;
    float rayLength;
    float rayLengthSquared;
    float rayInvLengthSquared;
};

// Sorted ahead of every object and scanned over the whole screen, it records the state of each
// pixel as the renderer sets it, and is never hit.
class PixelRecorder : public SceneObject {
  public:
    explicit PixelRecorder(World* world)
        : SceneObject({0, 0, 0}, {0, 0, 1}, world,
                      {{0, 0, 0}, {0, 0, 0}, kCastsNoShadow | kNotReflected}) {
        enabled = 1;
    }

    void prepareFrame() override {
        frameState = kFrameVisible;
        rowStart = 0;
        rowEnd = world->height;
        depthKey = -kMiss;
    }
    void prepareRow() override {
        rowState = kRowActive;
        columnStart = 0;
        columnEnd = world->width;
    }
    void intersectPixel() override {
        const World& w = *world;
        pixels.push_back({w.rowY, w.pixelX, w.rayDir, w.rayDirUnit, w.rayLength, w.rayLengthSquared,
                          w.rayInvLengthSquared});
        hitDistance = kMiss;
    }
    Vec3 normalAt(const Vec3&) const override { return {0, 0, 1}; }
    float intersectRay(const Vec3&, const Vec3&, float) const override { return kMiss; }
    std::unique_ptr<SceneObject> clone() const override { return cloneOf(*this); }
    void copyFrom(const SceneObject& other) override { copyKeepingWorld(*this, other); }

    std::vector<PixelState> pixels;  // rows top to bottom
};

// The renderer's view of one frame: the object seen at each pixel, read back from a pass in
// which every object shows a flat colour of its own, and where each object was tested.
struct RendererView {
    std::vector<int> object;            // registry index, or kNoObject
    std::vector<std::uint32_t> tested;  // bit i: the pixel lies in registry object i's span
    std::vector<PixelState> pixels;
    std::array<float, kRegistrySize> depthKey{};
    std::array<int, kRegistrySize> searchOrder{};  // position in activeObjects
};

int registryIndex(const World& world, const SceneObject* object) {
    return static_cast<int>(std::find(world.objects.begin(), world.objects.end(), object) -
                            world.objects.begin());
}

// Object i shows the red level i + 1: a white ambient, no lights (so no halos), no reflections.
// Restores the scene afterwards.
RendererView observeRenderer(Scene& scene, const Camera& camera) {
    World& world = scene.world;
    std::vector<Material> materials;
    for (int i = 0; i < world.objectCount; ++i) {
        SceneObject& object = *world.objects[i];
        materials.push_back({object.color, object.specularColor, object.flags});
        object.color = {static_cast<float>(i + 1) / 255.0f, 0, 0};
        object.specularColor = {0, 0, 0};
        object.flags = 0;
    }
    std::vector<std::uint32_t> lightFlags;
    for (int i = 0; i < world.lightCount; ++i) {
        lightFlags.push_back(std::exchange(world.lights[i]->flags, 0));
    }
    const Vec3 ambient = std::exchange(world.ambient, {1, 1, 1});
    const Vec3 background = std::exchange(world.background, {0, 0, 0});

    PixelRecorder recorder(&world);
    const int pixels = world.width * world.height;
    RendererView view;
    view.tested.assign(pixels, 0);
    std::vector<std::uint8_t> image(static_cast<std::size_t>(pixels) * 4);
    scene.aim(camera.eye, camera.target);
    beginFrame(world, image.data());
    for (int i = 0; i < world.activeCount; ++i) {
        if (world.activeObjects[i] == &recorder) {
            continue;
        }
        const int index = registryIndex(world, world.activeObjects[i]);
        view.depthKey[index] = world.activeObjects[i]->depthKey;
        view.searchOrder[index] = i;
    }
    for (bool last = false; !last;) {
        const int row = world.row;
        last = renderRow(world);
        // The spans prepareRow set for this row.
        for (int i = 0; i < world.activeCount; ++i) {
            const SceneObject& object = *world.activeObjects[i];
            if (object.rowState == 0 || &object == &recorder) {
                continue;
            }
            for (int column = object.columnStart; column < object.columnEnd; ++column) {
                view.tested[row * world.width + column] |= 1u << registryIndex(world, &object);
            }
        }
    }
    endFrame(world);
    recorder.attach(nullptr);
    view.pixels = std::move(recorder.pixels);
    for (int i = 0; i < pixels; ++i) {
        const int shown = image[i * 4 + 2] - 1;
        view.object.push_back(shown < world.objectCount ? shown : kNotAnObject);
    }

    for (int i = 0; i < world.objectCount; ++i) {
        SceneObject& object = *world.objects[i];
        object.color = materials[i].color;
        object.specularColor = materials[i].specularColor;
        object.flags = materials[i].flags;
    }
    for (int i = 0; i < world.lightCount; ++i) {
        world.lights[i]->flags = lightFlags[i];
    }
    world.ambient = ambient;
    world.background = background;
    return view;
}

// The renderer's own primary test of an object at a pixel of the frame just rendered, one that
// the object's span covers.
float rendererHit(World& world, const PixelState& pixel, SceneObject& object) {
    world.rowY = pixel.rowY;
    world.pixelX = pixel.pixelX;
    world.rayDir = pixel.rayDir;
    world.rayDirUnit = pixel.rayDirUnit;
    world.rayLength = pixel.rayLength;
    world.rayLengthSquared = pixel.rayLengthSquared;
    world.rayInvLengthSquared = pixel.rayInvLengthSquared;
    object.prepareRow();
    object.intersectPixel();
    return object.hitDistance;
}

// Whether some pixel within `reach` of (column, row) in the reference's image shows an object
// that passes `test`.
template <typename Test>
bool anyNearby(const ReferenceImage& image, int column, int row, int reach, Test test) {
    for (int r = std::max(row - reach, 0); r <= std::min(row + reach, image.height - 1); ++r) {
        for (int c = std::max(column - reach, 0); c <= std::min(column + reach, image.width - 1);
             ++c) {
            if (test(image.at(c, r).object)) {
                return true;
            }
        }
    }
    return false;
}

struct Figures {
    int pixels = 0;
    int agreeing = 0;
    std::array<int, kReasonCount> reasons{};
    double meanLevels = 0.0;
    double closeShare = 0.0;
    int largest = 0;

    int count(Reason reason) const { return reasons[static_cast<int>(reason)]; }
};

class ReferenceAgreementTest
    : public TracerTest,
      public ::testing::WithParamInterface<std::tuple<AgreementCase, GridSize>> {
  protected:
    Figures compare(const Camera& camera) {
        World& world = scene.world;
        scene.aim(camera.eye, camera.target);
        const ReferenceTracer reference(world);
        const ReferenceImage expected = reference.render();
        const RendererView view = observeRenderer(scene, camera);
        std::vector<std::uint8_t> image(static_cast<std::size_t>(world.width) * world.height * 4);
        scene.aim(camera.eye, camera.target);
        renderFrame(world, image.data());

        Figures figures;
        figures.pixels = world.width * world.height;
        long long levels = 0;
        int close = 0;
        for (int row = 0; row < world.height; ++row) {
            for (int column = 0; column < world.width; ++column) {
                const int at = row * world.width + column;
                const ReferencePixel& pixel = expected.at(column, row);
                if (view.object[at] != pixel.object) {
                    ++figures.reasons[static_cast<int>(
                        classify(reference, expected, view, column, row))];
                    continue;
                }
                ++figures.agreeing;
                int largest = 0;
                for (int channel = 0; channel < 3; ++channel) {
                    // The image stores blue, green, red.
                    const int difference =
                        std::abs(image[at * 4 + 2 - channel] - pixel.rgb[channel]);
                    levels += difference;
                    largest = std::max(largest, difference);
                }
                close += largest <= kFewLevels ? 1 : 0;
                figures.largest = std::max(figures.largest, largest);
            }
        }
        figures.meanLevels = static_cast<double>(levels) / (3.0 * figures.agreeing);
        figures.closeShare = static_cast<double>(close) / figures.agreeing;
        return figures;
    }

    Reason classify(const ReferenceTracer& reference, const ReferenceImage& expected,
                    const RendererView& view, int column, int row) {
        World& world = scene.world;
        const int at = row * world.width + column;
        const int shown = view.object[at];
        const int seen = expected.at(column, row).object;
        if (shown == kNotAnObject) {
            return Reason::kUnexplained;
        }
        const Ray ray = reference.primaryRay(column, row);
        const double shownT = shown == kNoObject ? kMiss : reference.hitParameter(shown, ray);
        const double seenT = seen == kNoObject ? kMiss : reference.hitParameter(seen, ray);
        const auto renderersHit = [&](int object) {
            return object == kNoObject
                       ? kMiss
                       : rendererHit(world, view.pixels[at], *world.objects[object]);
        };

        if (seen != kNoObject && (view.tested[at] & (1u << seen)) == 0) {
            const bool onRim = anyNearby(expected, column, row, kSpanRim,
                                         [seen](int object) { return object != seen; });
            return onRim ? Reason::kSpan : Reason::kUnexplained;
        }
        if (seen != kNoObject && shown != kNoObject &&
            view.searchOrder[shown] < view.searchOrder[seen] && shownT < view.depthKey[seen]) {
            return Reason::kDepthKey;
        }
        for (const auto& [object, expectedT] : {std::pair{seen, seenT}, std::pair{shown, shownT}}) {
            if (object == kNoObject || dynamic_cast<Torus*>(world.objects[object]) == nullptr) {
                continue;
            }
            const double found = renderersHit(object);
            if ((found < kMiss) != (expectedT < kMiss) ||
                (found < kMiss && std::abs(found - expectedT) > kRootTolerance * expectedT)) {
                return Reason::kSolver;
            }
        }
        // Two surfaces that cross: the renderer's parameters, close to the reference's, order
        // them the other way.
        if (seen != kNoObject && shownT < kMiss &&
            std::abs(shownT - seenT) <= kTieTolerance * seenT &&
            renderersHit(shown) <= renderersHit(seen)) {
            return Reason::kTie;
        }
        const bool borders =
            anyNearby(expected, column, row, 1, [shown](int object) { return object == shown; });
        return borders ? Reason::kSilhouette : Reason::kUnexplained;
    }

    Scene scene;
};

TEST_P(ReferenceAgreementTest, RendererShowsTheReferencesObjectsInItsColors) {
    const auto& [agreementCase, size] = GetParam();
    agreementCase.build(scene);
    scene.world.setSize(size.width, size.height);
    const std::size_t cameras = size.cameras == 0 ? agreementCase.cameras.size() : size.cameras;
    for (std::size_t c = 0; c < cameras; ++c) {
        const Camera& camera = agreementCase.cameras[c];
        const Figures figures = compare(camera);
        const double agreement = static_cast<double>(figures.agreeing) / figures.pixels;
        std::string reasons;
        for (int i = 0; i < kReasonCount; ++i) {
            reasons += std::string(i == 0 ? "" : ", ") + kReasonNames[i] + " " +
                       std::to_string(figures.reasons[i]);
        }
        std::printf(
            "%s %dx%d, eye (%g, %g, %g): objects agree on %.2f %% (%s); colours differ "
            "by %.2f levels on average, %.2f %% of pixels within %d, at most %d\n",
            agreementCase.name, size.width, size.height, camera.eye.x, camera.eye.y, camera.eye.z,
            100.0 * agreement, reasons.c_str(), figures.meanLevels, 100.0 * figures.closeShare,
            kFewLevels, figures.largest);

        SCOPED_TRACE(testing::Message() << "eye (" << camera.eye.x << ", " << camera.eye.y << ", "
                                        << camera.eye.z << ")");
        EXPECT_GE(agreement, size.agreement);
        EXPECT_GE(
            static_cast<double>(figures.agreeing + figures.count(Reason::kSpan)) / figures.pixels,
            kAgreementBeyondRim);
        EXPECT_EQ(figures.count(Reason::kUnexplained), 0);
        EXPECT_LT(figures.meanLevels, kMeanLevels);
        EXPECT_GE(figures.closeShare, kCloseShare);
    }
}

constexpr Vec3 kOrigin{0, 0, 0};

const AgreementCase kCases[] = {
    {"Spheres",
     buildSpheres,
     {{{0, 0.5f, -4}, kOrigin}, {{3, 2, -3}, kOrigin}, {{-2.5f, -1.5f, -3.5f}, kOrigin}}},
    {"SlantedTubes",
     buildSlantedTubes,
     {{{0, 0.3f, -4}, kOrigin},
      {{2.5f, 1.5f, -2.5f}, kOrigin},
      {{3.13f, 1.59f, 0.79f}, {0.2f, 1.0f, 0.5f}}}},  // into the open end of the widest
    {"InsideTube",
     buildInsideTube,
     {{{0.1f, -0.1f, -1.2f}, {0, 0, 2}}, {{0.2f, 0.1f, 0.5f}, {0, 0, 3}}}},
    {"Tori",
     buildTori,
     {{{0, 0, -3.5f}, kOrigin}, {{3, 0, 0.2f}, kOrigin}, {{-2, 1.5f, -2.5f}, kOrigin}}},
    {"InsideSphere",
     buildInsideSphere,
     {{{0, 0, -3}, kOrigin}, {{2, -1, -2.5f}, kOrigin}, {{-3, 1, 2}, kOrigin}}},
    {"Shadows", buildShadows, {{{0, 0.8f, -4}, kOrigin}, {{3, 1.5f, -2}, kOrigin}}},
    {"PokingSphere", buildPokingSphere, {{{0, 0, -4}, kOrigin}}},
    {"TesselRow",
     buildTesselRow,
     {{{0, 0, -2}, kOrigin},
      {tesselRowEye(0), kOrigin},
      {tesselRowEye(4), kOrigin},
      {tesselRowEye(10), kOrigin}}},
    {"TesselCave",
     buildTesselCave,
     {{{0, 0, -2}, kOrigin},
      {tesselCaveEye(0), kOrigin},
      {tesselCaveEye(2), kOrigin},
      {tesselCaveEye(4.5), kOrigin}}},
};

std::string caseName(const ::testing::TestParamInfo<std::tuple<AgreementCase, GridSize>>& info) {
    const auto& [agreementCase, size] = info.param;
    return std::string(agreementCase.name) + "_" + std::to_string(size.width) + "x" +
           std::to_string(size.height);
}

INSTANTIATE_TEST_SUITE_P(Scenes, ReferenceAgreementTest,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(GridSize{80, 50, 0.97},
                                                              GridSize{320, 200, 0.99})),
                         caseName);
// One camera of each case at 1280 x 800, a screen the scene programs trace pixel by pixel.
INSTANTIATE_TEST_SUITE_P(HighResolution, ReferenceAgreementTest,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(GridSize{1280, 800, 0.99, 1})),
                         caseName);

}  // namespace
}  // namespace raytracer::reference
