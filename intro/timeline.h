// The whole life of the intro: start-up, the five picture phases cued by the music, shut-down.
//
//   phase 1  the three title words over the background, whose green swells   until row 13
//   phase 2  the banner scrolling out to the left, then a white flash          while position 0
//   phase 3  the tunnel of streaks                                             position 1, row < 20
//   phase 4  the full grey picture over the last tunnel frame                  until Esc
//   phase 5  the final picture                                                 until Esc
//
// Esc in phases 1 to 3 ends the phase at its next test; as the flag is cleared only on entry to
// phase 3, an Esc in phase 1 also skips phase 2 and, while the song is still at position 0,
// phase 3.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace intro {

// 70 Hz ticks counted by onTick. Each update is one indivisible write; the timeline resets it at
// the start of phases 1, 2 and 3 and reads it afresh at each decision.
extern std::atomic<std::uint32_t> tickCount;
// The sound kit's tick callback.
void onTick();

// Where the timeline takes its cues and keys from: the sound kit and the DOS console in the
// program, a script in tests. keyWaiting is polled once a frame.
struct TimelineInputs {
    std::function<std::uint32_t()> musicPosition;
    std::function<std::uint32_t()> musicRow;
    std::function<bool()> keyWaiting;
    std::function<std::uint8_t()> readKey;
};
// The module's play status and the console.
TimelineInputs musicAndConsole();

// Loads the pictures from the current folder, runs the five phases, frees everything. Draws into
// the FrameBuffer and shows every frame through presentFrame.
void runTimeline(const TimelineInputs& inputs);

// The program: returns the exit status (1 after "say what?").
int main();

}  // namespace intro
