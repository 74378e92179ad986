#include "scenes/tessel4_scene.h"

#include <new>

#include "music/music.h"
#include "numeric/sine_cosine.h"
#include "raytracer/sphere.h"
#include "raytracer/tube.h"

namespace scenes::tessel4 {

namespace {

using raytracer::Vec3;

struct TubeEntry {
    Vec3 position;
    Vec3 axis;  // normalised by the constructor
    float tubeRadius;
};

// Slots 0 to 9, every one 1.3 long.
const TubeEntry kTubes[] = {
    {{2.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, 0.2f},
    {{0.3f, 2.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, 0.2f},
    {{3.0f, 1.0f, 2.0f}, {0.0f, 0.0f, 1.0f}, 0.2f},
    {{-2.0f, 1.0f, -1.0f}, {1.0f, 0.0f, 0.0f}, 0.2f},
    {{1.2f, 1.0f, 0.5f}, {0.0f, 1.0f, 0.0f}, 0.3f},
    {{3.0f, -1.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, 0.3f},
    {{-1.0f, 3.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, 0.3f},
    {{1.0f, -1.5f, -1.0f}, {1.0f, -1.0f, 1.0f}, 0.3f},
    {{-2.0f, -0.2f, 0.4f}, {-1.0f, 1.0f, 1.0f}, 0.3f},
    {{-0.4f, 1.0f, -0.1f}, {1.0f, 1.0f, -1.0f}, 0.3f},
};
constexpr float kTubeLength = 1.3f;
// Slot 0's blue is 0.5, the others' 0.51.
const Vec3 kFirstTubeColor{1.5f, 1.3f, 0.5f};
const Vec3 kTubeColor{1.5f, 1.3f, 0.51f};
const Vec3 kNoSpecular{0.0f, 0.0f, 0.0f};

// The enclosing sphere, seen from inside in every direction: it shadows nothing and shows in no
// reflection, but takes the tubes' shadows.
constexpr int kSphereSlot = 10;
const Vec3 kSphereColor{0.5f, 0.6f, 1.0f};
const Vec3 kSphereSpecular{13.0f, 13.0f, 13.0f};
// Large enough to keep the eye inside: the path goes at most 6 from the vertical axis through the
// origin and 2.5 up, a distance of about 6.5.
constexpr float kSphereRadius = 9.0f;
constexpr std::uint32_t kSphereFlags =
    raytracer::kCastsNoShadow | raytracer::kNotReflected | raytracer::kReceivesShadows;

const Vec3 kLightPosition{0.5f, -0.3f, 0.0f};
const Vec3 kLightColor{2.2f, 2.0f, 2.0f};

}  // namespace

void buildScene(ProgramState& state) {
    state.world = std::make_unique<raytracer::World>(state.display.width, state.display.height);
    raytracer::World* world = state.world.get();
    world->ambient = {0.2f, 0.2f, 0.2f};
    int slot = 0;
    for (const TubeEntry& tube : kTubes) {
        state.objectSlots[slot].reset(new (std::nothrow) raytracer::Tube(
            tube.position, tube.axis, world,
            {slot == 0 ? kFirstTubeColor : kTubeColor, kNoSpecular, raytracer::kReceivesShadows},
            tube.tubeRadius, kTubeLength));
        ++slot;
    }
    state.objectSlots[kSphereSlot].reset(new (std::nothrow) raytracer::Sphere(
        {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, world,
        {kSphereColor, kSphereSpecular, kSphereFlags}, kSphereRadius));
    enableObjectsInSlotOrder(state);

    state.lightSlots[0].reset(new (std::nothrow)
                                  raytracer::Light(kLightPosition, world, kLightColor));
    for (auto& light : state.lightSlots) {
        if (light) {
            light->setHaloRadius(0.0f);
            light->flags |=
                raytracer::kLightOn | raytracer::kLightIlluminates | raytracer::kLightCastsShadows;
        }
    }
}

void animateCamera(ProgramState& state, double seconds) {
    state.cameraEye = {static_cast<float>(5.0 * numeric::sinDouble(seconds) - 1.0),
                       static_cast<float>(2.0 * numeric::sinDouble(0.3 * seconds) + 0.5),
                       static_cast<float>(-5.0 * numeric::cosDouble(seconds))};
}

// SecondsPath makes moveCamera pass the time on unrounded, which keeps the motion smooth. The
// limit is compared with >, so a frame measured at exactly 35 seconds does not end the loop.
const SceneProgram program{.buildScene = buildScene,
                           .animateCamera = SecondsPath{animateCamera},
                           .runningTimeLimit = kRunningSeconds,
                           .startMusic = sound::startMusic,
                           .stopMusic = sound::stopMusic};

}  // namespace scenes::tessel4
