// The programs' side of the music: the calls of varnok and tessel4 into the sound kit.
#pragma once

#include <cstdint>

namespace sound {

// varnok, before its video menu: start the kit, show its set-up screen, initialise output.
void startSoundKit();
// varnok, after the mode is set: load "mordune.xm", play it looping, install `onTick` at 70 Hz.
void startIntroMusic(void (*onTick)());
// varnok, after text mode is restored: stop and free the module, remove the tick callback, close
// the kit. Calls nothing with a handle that was not obtained.
void stopIntroMusic();
// varnok's early exit ("say what?"): close the kit started by startSoundKit.
void closeSoundKit();

// Song position (order index) and row of the playing module as heard now; 0 when the status
// query fails. Each call makes its own query.
std::uint32_t musicPosition();
std::uint32_t musicRow();

// tessel4, after its scene is built: start the kit, initialise output without the set-up screen,
// load "mordune.xm", play it looping from song position 4.
void startMusic();
// tessel4, after the display is closed: stop, free, close.
void stopMusic();

}  // namespace sound
