/*
 * Wraps the frames that the drum and tone synthesizers return as the module's list of instruments.
 * One helper sets up sounds that play once through, the other tones that loop up to their last
 * frame under a volume envelope; both take the default volume from the mix table. The order of the
 * list must follow the enum, because a pattern's instrument number is a position in it, counted
 * from 1.
 */
#include "tools/assets/instruments.h"

#include <string>
#include <utility>

#include "tools/assets/drums.h"
#include "tools/assets/tones.h"

namespace assets {

namespace {

constexpr std::int8_t kDrumRelativeNote = 24;  // kDrumRate on C-4

// Indexed by instrument number.
constexpr int kMixLevels[] = {0, 54, 52, 60, 64, 56, 64, 64, 50, 52, 64, 56};

XmInstrument oneShot(std::string name, std::vector<std::int16_t> frames, Instrument role,
                     std::uint8_t panning, bool sixteenBit = true) {
    XmInstrument instrument;
    instrument.sample.name = name;
    instrument.name = std::move(name);
    instrument.sample.frames = std::move(frames);
    instrument.sample.sixteenBit = sixteenBit;
    instrument.sample.volume = static_cast<std::uint8_t>(mixLevel(role));
    instrument.sample.panning = panning;
    instrument.sample.relativeNote = kDrumRelativeNote;
    return instrument;
}

// Envelope ticks are 1/38.8 s at the song's 97 BPM.
XmInstrument sustained(std::string name, tones::Tone tone, Instrument role, XmEnvelope envelope,
                       std::uint16_t fadeout) {
    XmInstrument instrument;
    instrument.sample.name = name;
    instrument.name = std::move(name);
    // Counted before the move below empties tone.frames. The loop runs to the last frame: 1000
    // frames with loopStart 400 give a loop of 600. A loopStart beyond the count would wrap the
    // unsigned subtraction.
    const auto frames = static_cast<std::uint32_t>(tone.frames.size());
    instrument.sample.frames = std::move(tone.frames);
    instrument.sample.loop = XmLoop::kForward;
    instrument.sample.loopStart = tone.loopStart;
    instrument.sample.loopLength = frames - tone.loopStart;
    instrument.sample.volume = static_cast<std::uint8_t>(mixLevel(role));
    instrument.sample.relativeNote = tone.relativeNote;
    instrument.volumeEnvelope = std::move(envelope);
    instrument.fadeout = fadeout;
    return instrument;
}

}  // namespace

// The enum starts at 1, so entry 0 of the table is only a filler: kKick reads 54, and kPluck,
// number 11, reads the last entry, 56.
int mixLevel(Instrument instrument) {
    return kMixLevels[static_cast<int>(instrument)];
}

// The stab counts as pitched although it is built as a one-shot like the drums. A pitched
// instrument left out of this list falls to the default and is treated as a drum sound.
bool isPitched(Instrument instrument) {
    switch (instrument) {
        case Instrument::kStab:
        case Instrument::kBass:
        case Instrument::kPad:
        case Instrument::kLead:
        case Instrument::kPluck:
            return true;
        default:
            return false;
    }
}

// Kick, bass, stab and lead sit in the middle; the hats to the left and the pluck to the right,
// its echo answering from the left (pattern_writer); the pads spread across, the crash right of
// centre.
std::vector<XmInstrument> buildInstruments() {
    std::vector<XmInstrument> instruments;
    instruments.push_back(oneShot("kick", drums::kick(), Instrument::kKick, 128));
    instruments.push_back(oneShot("snare", drums::snare(), Instrument::kSnare, 120));
    instruments.push_back(oneShot("closed hat", drums::closedHat(), Instrument::kClosedHat, 64));
    instruments.push_back(oneShot("open hat", drums::openHat(), Instrument::kOpenHat, 72, false));
    instruments.push_back(oneShot("crash", drums::crash(), Instrument::kCrash, 156, false));
    instruments.push_back(oneShot("riser", drums::riser(), Instrument::kRiser, 128, false));
    instruments.push_back(oneShot("stab", tones::stab(), Instrument::kStab, 128));
    // Envelope points are {tick, level}: the bass drops from 64 to 44 in 6 ticks, about 0.15 s,
    // while the pad below swells from 0 to 64 in 8, about 0.2 s.
    instruments.push_back(sustained("bass", tones::bass(), Instrument::kBass,
                                    {{{0, 64}, {6, 44}, {20, 36}}, 2}, 6000));
    instruments.push_back(
        sustained("pad", tones::pad(), Instrument::kPad, {{{0, 0}, {8, 64}}, 1}, 1800));
    XmInstrument lead =
        sustained("lead", tones::lead(), Instrument::kLead, {{{0, 0}, {1, 64}, {8, 56}}, 2}, 2600);
    lead.vibrato = {0, 30, 4, 8};
    instruments.push_back(std::move(lead));
    XmInstrument pluck = sustained("pluck", tones::pluck(), Instrument::kPluck,
                                   {{{0, 64}, {3, 40}, {12, 16}, {30, 0}}, -1}, 3000);
    pluck.sample.panning = 200;
    instruments.push_back(std::move(pluck));
    return instruments;
}

}  // namespace assets
