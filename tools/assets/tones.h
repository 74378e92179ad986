// The module's pitched samples. A sample with a period of P frames sounds the played note when
// its relative note is 12 * log2(P / 32): at 8363 Hz on C-4, 32 frames make one cycle of C-4.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/assets/drums.h"

namespace assets::tones {

struct Tone {
    std::vector<std::int16_t> frames;
    std::uint32_t loopStart = 0;  // the loop runs to the end
    std::int8_t relativeNote = 0;
};

// Resonant saw-square bass whose filter closes, then sustains.
Tone bass();
// Five detuned saws, driven, warm and wide; all loop.
Tone pad();
// Two detuned saws over a sub-octave, driven.
Tone lead();
// Narrow pulse with a quickly closing filter, for arpeggios.
Tone pluck();
// A D minor chord of detuned saws hit with a falling filter over a sub boom; plays as
// recorded on C-4 at kDrumRate.
std::vector<std::int16_t> stab();

}  // namespace assets::tones
