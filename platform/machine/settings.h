// The virtual PC's settings. The programs take no arguments; like SDL's own hints, the PC reads
// them from DEMO_* environment variables (the ./demo script offers the same as flags).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/video/card_profiles.h"

namespace pc {

enum class DisplayKind { window, headless };
enum class ClockKind { real, virtual_ };
enum class AudioKind { automatic, none };

// The scene programs' screen size. 320x200 is the design; the larger ones are the card's extra
// 32-bit modes, every pixel traced.
struct Resolution {
    int width = 320;
    int height = 200;
    bool operator==(const Resolution&) const = default;
    bool designed() const { return *this == Resolution{}; }
};

// One scripted key: a character, or 27 (esc), 13 (enter), 32 (space), at a platform-clock time.
struct ScriptedKey {
    std::uint8_t character = 0;
    double atSeconds = 0.0;  // 0: at once
};

struct Settings {
    DisplayKind display = DisplayKind::headless;
    ClockKind clock = ClockKind::real;
    int framesPerSecond = 70;       // 0: unpaced (only on the real clock)
    std::string captureFolder;      // empty: no capture
    std::vector<ScriptedKey> keys;  // in time order
    std::optional<double> quitAfterSeconds;
    CardProfile card = CardProfile::vbe;
    AudioKind audio = AudioKind::automatic;
    bool fullscreen = false;
    int windowScale = 0;  // 0: fit the desktop
    int gridColumns = 80;
    // Anything but the design also gives the card its high-resolution modes.
    Resolution resolution;
    // The scene programs' rows on this many threads; 1 renders on the program's thread alone.
    // From the environment, unset, it is availableCores().
    int threadCount = 1;
    // A stream of raw frames for a video encoder, beside a capture that keeps only the sound:
    // the descriptor it goes to (-1: none), the video's size and rate (0: the capture's).
    int videoDescriptor = -1;
    int videoWidth = 0;
    int videoHeight = 0;
    int videoFramesPerSecond = 0;

    // Not an environment setting: the time-stamp counter's rate, so that tests can try the
    // programs' clock calibration on slow and fast processors.
    std::uint64_t counterHz = 3'000'000'000ull;
};

// Reads DEMO_DISPLAY, DEMO_CLOCK, DEMO_FPS, DEMO_CAPTURE, DEMO_KEYS, DEMO_QUIT_AFTER, DEMO_CARD,
// DEMO_AUDIO, DEMO_FULLSCREEN, DEMO_SCALE, DEMO_GRID, DEMO_RESOLUTION, DEMO_THREADS, DEMO_VIDEO_FD,
// DEMO_VIDEO_SIZE and DEMO_VIDEO_FPS with their documented defaults. On a bad value it returns
// nothing and sets `error` to one line naming the variable and the accepted values.
std::optional<Settings> settingsFromEnvironment(std::string& error);

// The processors this process may run on (its affinity, where the system tells), at least 1.
int availableCores();

}  // namespace pc
