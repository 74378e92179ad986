// Scene 0: a row of thin reflective tubes and two tori standing in the plane z = 0, lit by one
// warm light that also glows as a halo; eight small bluish halos at the tube ends light nothing.
// The camera looks at the origin and backs away along -z by one step each whole second.
#pragma once

#include <cstdint>

#include "scenes/frame_loop.h"
#include "scenes/program_state.h"

namespace scenes::tessel0 {

void buildScene(ProgramState& state);
// The eye at (-0.5, 0, -1 - 0.3 t), t in whole seconds.
void animateCamera(ProgramState& state, std::int32_t seconds);

// No time limit, no music.
extern const SceneProgram program;

}  // namespace scenes::tessel0
