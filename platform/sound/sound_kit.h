// The sound kit: our own module player for the programs, on libopenmpt (XM playback) and the
// host's audio output. Like the kit the programs were written for, it plays in the background
// (here: the audio device's thread, or a thread of its own when there is no device) and calls
// tick callbacks at a rate given in thousandths of a hertz. On the virtual clock everything
// follows virtual time instead: mixing, ticks and the captured audio.
//
// Results follow the kit's convention: true on success. Handles are opaque; 0 / null is never a
// valid one, and every call with an invalid handle fails harmlessly.
#pragma once

#include <cstdint>

namespace pc {

struct SoundModule;  // a loaded module
using PlayHandle = std::uint32_t;

// The play status: what is being heard now (the output latency is accounted for).
struct PlayStatus {
    std::int32_t position = 0;  // song position (order index)
    std::int32_t pattern = 0;
    std::int32_t row = 0;  // row within the pattern
    // Not read by the programs, and always 0: libopenmpt reports neither the tick within the
    // row nor how often the song has wrapped.
    std::int32_t tick = 0;
    std::int32_t loopCount = 0;
};
static_assert(sizeof(PlayStatus) == 20);

using TickCallback = void (*)();

bool soundStartup();      // start the kit
bool soundSetupScreen();  // the interactive set-up: device, "no sound", mixing rate
bool soundInitOutput();   // open the output chosen (automatically when no set-up was shown)
SoundModule* soundLoadModule(const char* fileName);  // null on failure
// From the module's current position (a module just loaded: its start); needs the output
// initialised. 0 on failure.
PlayHandle soundPlayModule(SoundModule* module, bool loop);
bool soundSetPosition(PlayHandle play, int position);
// Replaces any callbacks installed before. Ticks synchronised to the display are not offered:
// displaySync true (or a rate of 0) fails.
bool soundSetTickCallbacks(std::uint32_t rateMillihertz, bool displaySync, TickCallback first,
                           TickCallback second, TickCallback third);
bool soundGetPlayStatus(PlayHandle play, PlayStatus& status);
bool soundStopModule(PlayHandle play);
bool soundFreeModule(SoundModule* module);
bool soundRemoveTickCallbacks();
bool soundClose();

}  // namespace pc
