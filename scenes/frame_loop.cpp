#include "scenes/frame_loop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "display/enlargement.h"
#include "numeric/nearest_int.h"
#include "platform/machine/dos.h"
#include "platform/machine/machine.h"
#include "raytracer/engine_settings.h"
#include "raytracer/fast_inv_sqrt.h"

namespace scenes {

namespace {

constexpr std::uint16_t kKeyboardData = 0x60;
constexpr std::uint8_t kEscMakeCode = 0x01;
constexpr raytracer::Vec3 kUp{0.0f, 1.0f, 0.0f};
// A thread for every 80 x 50 pixels of the grid at most. Waking a thread for a frame costs some
// 50 us of processor time, as much as a few rows of the designed grid take, so that grid renders
// on the program's thread alone, which a paced program finds cheaper; grids from 160 columns up
// spread over the threads.
constexpr int kPixelsPerThread = 80 * 50;

// Toward zero, as the processor's truncating conversion does: a value beyond 32 bits gives the
// integer indefinite.
std::int32_t truncateToInt32(double seconds) {
    const double whole = std::trunc(seconds);
    if (!(whole >= -2147483648.0 && whole <= 2147483647.0)) {
        return numeric::kIntegerIndefinite;
    }
    return static_cast<std::int32_t>(whole);
}

bool designedDisplay(const display::DisplayMode& display) {
    return display.width == kDisplayWidth && display.height == kDisplayHeight;
}

}  // namespace

void startUp(const SceneProgram& program, ProgramState& state) {
    state.clock.startClock();
    // A resolution the card cannot set falls back to the designed one.
    const pc::Resolution wanted = pc::Machine::current().settings().resolution;
    if (wanted.designed() || !display::setDisplayMode(state.display, wanted.width, wanted.height)) {
        display::setDisplayMode(state.display, kDisplayWidth, kDisplayHeight);
    }
    const auto pixels = static_cast<std::size_t>(state.display.width) * state.display.height;
    state.frameBuffer.assign(pixels * 4, 0);
    state.gridBuffer.assign(pixels * (designedDisplay(state.display) ? 16 : 4), 0);
    program.buildScene(state);
    const int threads = pc::Machine::current().settings().threadCount;
    state.rowThreads = std::make_unique<raytracer::RowThreads>(threads, kPixelsPerThread);
    if (const int started = state.rowThreads->threadCount(); started < threads) {
        std::fprintf(stderr,
                     "DEMO_THREADS: only %d of %d threads could be started; the frames are the "
                     "same on fewer\n",
                     started, threads);
    }
    if (program.startMusic) {
        program.startMusic();
    }
    // Whatever the scene may have written: the first frame is seen from here.
    state.cameraEye = {0.0f, 0.0f, -2.0f};
    state.cameraTarget = {0.0f, 0.0f, 0.0f};
}

void setRenderGrid(ProgramState& state, int gridColumns) {
    // One column gives no whole row on a display wider than tall; a grid needs a row to render.
    const int rows = std::max(1, state.display.height * gridColumns / state.display.width);
    state.world->setSize(gridColumns, rows);
}

void handOverCamera(ProgramState& state) {
    const raytracer::Vec3 d = state.cameraTarget - state.cameraEye;
    const raytracer::Vec3 forward = d * raytracer::fastInvSqrt(dot(d, d));
    // Not normalised: its length is the sine of the angle between the view and the up axis.
    raytracer::Vec3 side = cross(kUp, forward);
    if (side.x == 0.0f && side.y == 0.0f && side.z == 0.0f) {
        side = {1.0f, 0.0f, 0.0f};  // looking along the up axis
    }
    raytracer::World& world = *state.world;
    world.eye = state.cameraEye;
    world.lookPoint = state.cameraEye + forward;
    world.sidePoint = (state.cameraEye + forward) + 0.5f * side;
    world.cameraChanged = 1;
}

void updateFrame(ProgramState& state) {
    handOverCamera(state);
    raytracer::World& world = *state.world;
    display::DisplayMode& display = state.display;
    const bool flipped = display.bitsPerPixel == 32;
    std::uint8_t* destination =
        flipped
            ? pc::flatPointer(display.backPage, static_cast<std::size_t>(display.pixelCount) * 4)
            : state.frameBuffer.data();
    if (world.width == display.width && world.height == display.height) {
        state.rowThreads->renderFrame(world, destination);
    } else {
        state.rowThreads->renderFrame(world, state.gridBuffer.data());
        display::upscaleFrame({state.gridBuffer.data(), world.width, world.height}, destination,
                              {0, 0, display.width, display.height});
    }
    if (flipped) {
        display::flipPages(display);
    } else {
        display::convertFrame(display, state.frameBuffer.data());
    }
}

void moveCamera(const SceneProgram& program, ProgramState& state, double seconds) {
    if (const auto* path = std::get_if<WholeSecondsPath>(&program.animateCamera)) {
        (*path)(state, truncateToInt32(seconds));
    } else {
        std::get<SecondsPath>(program.animateCamera)(state, seconds);
    }
}

bool advance(const SceneProgram& program, ProgramState& state) {
    const double t = state.clock.elapsedSeconds();
    moveCamera(program, state, t);
    if (program.runningTimeLimit && t > *program.runningTimeLimit) {
        return false;
    }
    // One sample a frame: Esc held ends the loop, a press released between samples is missed.
    return pc::inPort(kKeyboardData) != kEscMakeCode;
}

void shutDown(const SceneProgram& program, ProgramState& state) {
    display::closeDisplay(state.display);
    if (program.stopMusic) {
        program.stopMusic();
    }
}

int runSceneProgram(const SceneProgram& program, int gridColumns) {
    auto state = std::make_unique<ProgramState>();
    startUp(program, *state);
    // Above the design every pixel is traced.
    const int columns = designedDisplay(state->display) ? gridColumns : state->display.width;
    do {
        setRenderGrid(*state, columns);
        updateFrame(*state);
    } while (advance(program, *state));
    shutDown(program, *state);
    return 0;
}

int runSceneProgram(const SceneProgram& program) {
    return runSceneProgram(program, pc::Machine::current().settings().gridColumns);
}

}  // namespace scenes
