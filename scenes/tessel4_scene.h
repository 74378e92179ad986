// Scene 4: ten golden tubes scattered about the origin inside a large blue sphere that closes
// the view on every side, lit by one bright light that casts shadows. The camera circles the
// vertical line through (-1, 0, 0) once every 2 pi seconds, bobbing up and down, always looking
// at the origin, while the module plays from its fifth song position; the program ends by itself
// after 35 seconds.
#pragma once

#include "scenes/frame_loop.h"
#include "scenes/program_state.h"

namespace scenes::tessel4 {

inline constexpr double kRunningSeconds = 35.0;

void buildScene(ProgramState& state);
// t in seconds.
void animateCamera(ProgramState& state, double seconds);

// The 35-second limit and the music.
extern const SceneProgram program;

}  // namespace scenes::tessel4
