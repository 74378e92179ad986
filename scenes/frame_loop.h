// The skeleton shared by tessel0 and tessel4: start-up, the frame loop and shutdown. A frame
// hands the camera to the World, renders on the 80-column grid (or, with a grid the size of the
// display, straight into the picture), enlarges the grid image onto the screen's size, presents
// it (page flip in 32-bit modes, conversion otherwise), then moves the camera by the elapsed time
// and samples the keyboard port for Esc.
//
// The programs differ only in what SceneProgram holds: the scene, whether the camera path gets
// the time in whole seconds or as a double, a running-time limit, and the music.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include "scenes/program_state.h"

namespace scenes {

inline constexpr int kDisplayWidth = 320;
inline constexpr int kDisplayHeight = 200;
// The grid of the design: 80 columns, one sixteenth of the display's pixels.
inline constexpr int kDefaultGridColumns = 80;

// Camera paths write state.cameraEye from the elapsed time.
using WholeSecondsPath = void (*)(ProgramState& state, std::int32_t seconds);
using SecondsPath = void (*)(ProgramState& state, double seconds);

struct SceneProgram {
    // Creates the World with the display's size and fills the object and light slots.
    void (*buildScene)(ProgramState& state) = nullptr;
    std::variant<WholeSecondsPath, SecondsPath> animateCamera;
    // The loop ends after the first frame whose elapsed time exceeds this.
    std::optional<double> runningTimeLimit;
    // Called right after the scene is built and right after the display is closed.
    void (*startMusic)() = nullptr;
    void (*stopMusic)() = nullptr;
};

// Start-up, in order: clock, display mode (the PC's DEMO_RESOLUTION, or 320 x 200 where the card
// has no such mode), both buffers, the scene, the row threads the PC's settings ask for
// (DEMO_THREADS), the music; the camera then starts at (0, 0, -2) looking at the origin.
void startUp(const SceneProgram& program, ProgramState& state);

// The grid of `gridColumns` columns and display height x columns / display width rows (at least
// one), applied to the World; an unchanged grid leaves the World untouched.
void setRenderGrid(ProgramState& state, int gridColumns);

// The first steps of updateFrame: forward and side directions from the camera, given to the
// World with cameraChanged raised.
void handOverCamera(ProgramState& state);

// One frame: camera hand-over, render, present.
void updateFrame(ProgramState& state);

// The camera's step along the program's path for `seconds` elapsed, handed over in whole seconds
// or unchanged as the path takes them.
void moveCamera(const SceneProgram& program, ProgramState& state, double seconds);

// After a frame: the camera's step and the exit tests. False when the loop ends.
bool advance(const SceneProgram& program, ProgramState& state);

// Display closed, then the music stopped.
void shutDown(const SceneProgram& program, ProgramState& state);

// The whole program; returns its exit status, 0. On a display above 320 x 200 the grid is the
// display, whatever gridColumns says.
int runSceneProgram(const SceneProgram& program, int gridColumns);
// The same on the grid the PC's settings give (DEMO_GRID).
int runSceneProgram(const SceneProgram& program);

}  // namespace scenes
