// The module's instruments: synthesized samples with their envelopes, panning and levels.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/assets/xm_writer.h"

namespace assets {

// Instrument numbers as the pattern data names them (1-based).
enum class Instrument : std::uint8_t {
    kKick = 1,
    kSnare,
    kClosedHat,
    kOpenHat,
    kCrash,
    kRiser,
    kStab,
    kBass,
    kPad,
    kLead,
    kPluck,
};

// How loud an instrument sits in the mix, 0-64: its samples' default volume, and the scale of
// every note volume the patterns give it (a note's volume replaces the default).
int mixLevel(Instrument instrument);

// Whether the instrument's notes are pitches (a lift of the key moves them), not drum sounds.
bool isPitched(Instrument instrument);

std::vector<XmInstrument> buildInstruments();

}  // namespace assets
