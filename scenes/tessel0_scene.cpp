#include "scenes/tessel0_scene.h"

#include <new>

#include "raytracer/torus.h"
#include "raytracer/tube.h"

namespace scenes::tessel0 {

namespace {

using raytracer::Vec3;

const Vec3 kColor{1.0f, 1.0f, 1.2f};
const Vec3 kSpecularColor{8.0f, 8.0f, 8.0f};
constexpr std::uint32_t kFlags = raytracer::kReflective | raytracer::kReceivesShadows;

enum class Shape { tube, torus };

// Tube sizes are its radius and length, torus sizes its major and minor radius.
struct ObjectEntry {
    int slot;
    Shape shape;
    Vec3 position;
    Vec3 axis;  // normalised by the constructor
    float size1;
    float size2;
};

// Slot 6 stays empty.
const ObjectEntry kObjects[] = {
    {0, Shape::tube, {-1.8f, 0.2f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.1f, 1.4f},
    {1, Shape::tube, {-1.8f, 0.9f, 0.0f}, {1.0f, 0.0f, 0.0f}, 0.1f, 1.0f},
    {2, Shape::tube, {-1.0f, -0.1f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.1f, 1.0f},
    {3, Shape::torus, {-0.6f, 0.4f, 0.0f}, {0.0f, 0.0f, 1.0f}, 0.4f, 0.1f},
    {4, Shape::tube, {-0.3f, -0.3f, 0.0f}, {-0.5f, 0.8f, 0.0f}, 0.1f, 0.8f},
    {5, Shape::tube, {0.3f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.1f, 1.0f},
    {7, Shape::tube, {0.8f, -0.1f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.1f, 1.0f},
    {8, Shape::torus, {1.2f, 0.4f, 0.0f}, {0.0f, 0.0f, 1.0f}, 0.4f, 0.1f},
};

// Light 0 is the warm one; the others are the bluish halos.
const Vec3 kLightPositions[] = {
    {0.3f, 0.9f, 0.0f},  {-1.8f, -0.5f, 0.0f}, {-1.3f, 0.9f, 0.0f},
    {-2.3f, 0.9f, 0.0f}, {-1.0f, -0.6f, 0.0f}, {-0.1f, -0.62f, 0.0f},
    {0.3f, -0.5f, 0.0f}, {0.3f, 0.5f, 0.0f},   {0.8f, -0.6f, 0.0f},
};
const Vec3 kWarmColor{1.4f, 1.2f, 1.0f};
const Vec3 kBluishColor{0.5f, 1.0f, 1.5f};
constexpr float kSmallHalo = 0.06f;
constexpr float kWarmHalo = 0.1f;

raytracer::SceneObject* makeObject(const ObjectEntry& entry, raytracer::World* world) {
    if (entry.shape == Shape::tube) {
        return new (std::nothrow)
            raytracer::Tube(entry.position, entry.axis, world, {kColor, kSpecularColor, kFlags},
                            entry.size1, entry.size2);
    }
    return new (std::nothrow) raytracer::Torus(
        entry.position, entry.axis, world,
        {kColor, kSpecularColor, kFlags | raytracer::kSelfShadowing}, entry.size1, entry.size2);
}

}  // namespace

void buildScene(ProgramState& state) {
    state.world = std::make_unique<raytracer::World>(state.display.width, state.display.height);
    raytracer::World* world = state.world.get();
    // Replaces the 0.1 grey set by the World's constructor; the background stays black.
    world->ambient = {0.2f, 0.2f, 0.2f};
    for (const ObjectEntry& entry : kObjects) {
        state.objectSlots[entry.slot].reset(makeObject(entry, world));
    }
    enableObjectsInSlotOrder(state);

    int slot = 0;
    for (const Vec3& position : kLightPositions) {
        // Colour follows the position in the table, so the warm light has to stay its first entry.
        const Vec3& color = slot == 0 ? kWarmColor : kBluishColor;
        state.lightSlots[slot++].reset(new (std::nothrow) raytracer::Light(position, world, color));
    }
    // Gives every light the small halo and switches it on, but leaves kLightIlluminates to the
    // block below.
    for (auto& light : state.lightSlots) {
        if (light) {
            light->flags |= raytracer::kLightOn;
            light->setHaloRadius(kSmallHalo);
        }
    }
    // Has to follow the loop, which would otherwise put the warm halo of 0.1 back to 0.06.
    if (auto& warm = state.lightSlots[0]) {
        warm->setHaloRadius(kWarmHalo);
        warm->flags |= raytracer::kLightOn | raytracer::kLightIlluminates;
    }
}

void animateCamera(ProgramState& state, std::int32_t seconds) {
    // Only the eye moves; the target keeps the origin given at start-up. The time arrives
    // truncated, so 5.0 and 5.9 seconds both put the eye at z = -1 - 0.3 * 5 = -2.5.
    state.cameraEye = {-0.5f, 0.0f, static_cast<float>(-1.0 - 0.3 * seconds)};
}

// The path type held here makes moveCamera truncate the time. Without a running-time limit, Esc is
// what ends the loop.
const SceneProgram program{.buildScene = buildScene,
                           .animateCamera = WholeSecondsPath{animateCamera},
                           .runningTimeLimit = std::nullopt,
                           .startMusic = nullptr,
                           .stopMusic = nullptr};

}  // namespace scenes::tessel0
