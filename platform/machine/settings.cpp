// DEMO_* environment variables -> Settings. A variable that is unset or empty takes its default;
// anything else must be one of the accepted values, or the whole run is refused with one line
// that names the variable and what it accepts.
#include "platform/machine/settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <thread>
#include <utility>

#if defined(__linux__)
#include <sched.h>
#endif

#include "platform/machine/shown_text.h"

namespace pc {
namespace {

constexpr int kMaxGridColumns = 320;  // one ray per pixel of the 320-wide screen
constexpr int kMaxThreads = 256;
constexpr int kMaxWindowScale = 64;
// Above the refresh of any monitor sold, and a frame of a millisecond is the finest step the
// real clock's pacing can hold; beyond it a virtual run only grows frames that nobody can see.
constexpr int kMaxFramesPerSecond = 1000;

std::string_view variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

// "unknown value" for a word not in a list, "bad value" for a malformed number or key list.
std::string rejection(std::string_view name, std::string_view kind, std::string_view value,
                      std::string_view accepted) {
    return std::string(name) + ": " + std::string(kind) + " value '" + shownText(value) +
           "' (accepted: " + std::string(accepted) + ")";
}

std::optional<int> parseInteger(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Times are kept in nanoseconds of the platform clock, 64 bits wide: a billion seconds leaves
// that ample room.
constexpr double kMaxSeconds = 1e9;

std::string secondsRange() {
    return "from 0 to " + std::to_string(static_cast<std::int64_t>(kMaxSeconds));
}

std::optional<double> parseSeconds(std::string_view text) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
        value < 0.0 || value > kMaxSeconds) {
        return std::nullopt;
    }
    return value;
}

// One of a fixed list of words, each standing for a value of T.
template <typename T>
struct Choice {
    std::string_view word;
    T value;
};

template <typename T, std::size_t N>
bool readChoice(const char* name, const Choice<T> (&choices)[N], T& target, std::string& error) {
    const std::string_view value = variable(name);
    if (value.empty()) {
        return true;
    }
    std::string accepted;
    for (const Choice<T>& choice : choices) {
        if (choice.word == value) {
            target = choice.value;
            return true;
        }
        accepted += (accepted.empty() ? "" : ", ") + std::string(choice.word);
    }
    error = rejection(name, "unknown", value, accepted);
    return false;
}

bool readInteger(const char* name, int minimum, int maximum, std::string_view accepted, int& target,
                 std::string& error) {
    const std::string_view value = variable(name);
    if (value.empty()) {
        return true;
    }
    const std::optional<int> number = parseInteger(value);
    if (!number || *number < minimum || *number > maximum) {
        error = rejection(name, "bad", value, accepted);
        return false;
    }
    target = *number;
    return true;
}

// A whole number from `minimum` to `maximum`, of `unit` where it has one.
bool readWholeNumber(const char* name, std::string_view unit, int minimum, int maximum, int& target,
                     std::string& error) {
    const std::string accepted =
        "a whole number" + (unit.empty() ? std::string() : " of " + std::string(unit)) + " from " +
        std::to_string(minimum) + " to " + std::to_string(maximum);
    return readInteger(name, minimum, maximum, accepted, target, error);
}

// KEY is one character or a key name; the time, if any, follows the last '@' (so '@' itself
// can be a key: "@@2").
std::optional<ScriptedKey> parseScriptedKey(std::string_view entry) {
    static constexpr std::pair<std::string_view, std::uint8_t> kNamedKeys[] = {
        {"esc", 27}, {"enter", 13}, {"space", 32}};
    ScriptedKey key;
    std::string_view name = entry;
    if (const std::size_t at = entry.rfind('@'); at != std::string_view::npos && at > 0) {
        const std::optional<double> seconds = parseSeconds(entry.substr(at + 1));
        if (!seconds) {
            return std::nullopt;
        }
        key.atSeconds = *seconds;
        name = entry.substr(0, at);
    }
    if (name.size() == 1) {
        key.character = static_cast<std::uint8_t>(name[0]);
        return key;
    }
    for (const auto& [word, character] : kNamedKeys) {
        if (name == word) {
            key.character = character;
            return key;
        }
    }
    return std::nullopt;
}

bool readScriptedKeys(Settings& settings, std::string& error) {
    static constexpr const char* kName = "DEMO_KEYS";
    const std::string_view value = variable(kName);
    if (value.empty()) {
        return true;
    }
    std::string_view rest = value;
    while (true) {
        const std::size_t comma = rest.find(',');
        const std::optional<ScriptedKey> key = parseScriptedKey(rest.substr(0, comma));
        if (!key) {
            const std::string accepted =
                "KEY[@SECONDS],... with KEY one character or esc, enter, space and SECONDS " +
                secondsRange();
            error = rejection(kName, "bad", value, accepted);
            return false;
        }
        settings.keys.push_back(*key);
        if (comma == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(comma + 1);
    }
    // Keys written out of time order are delivered in time order; keys at the same time keep
    // the order they were written in.
    std::stable_sort(
        settings.keys.begin(), settings.keys.end(),
        [](const ScriptedKey& a, const ScriptedKey& b) { return a.atSeconds < b.atSeconds; });
    return true;
}

bool readQuitAfter(Settings& settings, std::string& error) {
    static constexpr const char* kName = "DEMO_QUIT_AFTER";
    const std::string_view value = variable(kName);
    if (value.empty()) {
        return true;
    }
    settings.quitAfterSeconds = parseSeconds(value);
    if (!settings.quitAfterSeconds) {
        error = rejection(kName, "bad", value, "a number of seconds " + secondsRange());
        return false;
    }
    return true;
}

// The video stream goes with a capture, whose audio.wav is its sound; its size is even for 4:2:0
// chroma, and at most 8K.
bool readVideoStream(Settings& settings, std::string& error) {
    static constexpr const char* kSize = "DEMO_VIDEO_SIZE";
    static constexpr int kMinSide = 16;
    static constexpr int kMaxWidth = 7680;
    static constexpr int kMaxHeight = 4320;
    if (!readInteger("DEMO_VIDEO_FD", 3, std::numeric_limits<int>::max(),
                     "the number, from 3, of a descriptor open for writing",
                     settings.videoDescriptor, error)) {
        return false;
    }
    if (settings.videoDescriptor < 0) {
        return true;
    }
    if (settings.captureFolder.empty()) {
        error = "DEMO_VIDEO_FD: needs DEMO_CAPTURE, the folder its sound goes to";
        return false;
    }
    const std::string_view size = variable(kSize);
    const std::size_t by = size.find('x');
    std::optional<int> width;
    std::optional<int> height;
    if (by != std::string_view::npos) {
        width = parseInteger(size.substr(0, by));
        height = parseInteger(size.substr(by + 1));
    }
    if (!width || !height || *width % 2 != 0 || *height % 2 != 0 || *width < kMinSide ||
        *height < kMinSide || *width > kMaxWidth || *height > kMaxHeight) {
        const std::string accepted = "WxH, both even, from " + std::to_string(kMinSide) + "x" +
                                     std::to_string(kMinSide) + " to " + std::to_string(kMaxWidth) +
                                     "x" + std::to_string(kMaxHeight);
        error = size.empty() ? std::string(kSize) + ": needed with DEMO_VIDEO_FD"
                             : rejection(kSize, "bad", size, accepted);
        return false;
    }
    settings.videoWidth = *width;
    settings.videoHeight = *height;
    return readWholeNumber("DEMO_VIDEO_FPS", "frames a second", 1, kMaxFramesPerSecond,
                           settings.videoFramesPerSecond, error);
}

bool displayAvailable() {
    return !variable("DISPLAY").empty() || !variable("WAYLAND_DISPLAY").empty();
}

}  // namespace

std::optional<Settings> settingsFromEnvironment(std::string& error) {
    static constexpr Choice<DisplayKind> kDisplays[] = {{"window", DisplayKind::window},
                                                        {"headless", DisplayKind::headless}};
    static constexpr Choice<ClockKind> kClocks[] = {{"real", ClockKind::real},
                                                    {"virtual", ClockKind::virtual_}};
    static constexpr Choice<CardProfile> kCards[] = {
        {"vbe", CardProfile::vbe},           {"vga", CardProfile::vga},
        {"vbe-no32", CardProfile::vbeNo32},  {"vbe-16", CardProfile::vbe16},
        {"vbe-555", CardProfile::vbe555},    {"vbe-nolfb", CardProfile::vbeNoLfb},
        {"vbe-empty", CardProfile::vbeEmpty}};
    static constexpr Choice<AudioKind> kAudio[] = {{"auto", AudioKind::automatic},
                                                   {"none", AudioKind::none}};
    static constexpr Choice<bool> kSwitch[] = {{"1", true}, {"0", false}};
    static constexpr Choice<Resolution> kResolutions[] = {
        {"320x200", {320, 200}},   {"640x400", {640, 400}},     {"960x600", {960, 600}},
        {"1280x800", {1280, 800}}, {"1600x1000", {1600, 1000}}, {"1920x1200", {1920, 1200}}};

    Settings settings;
    settings.threadCount = availableCores();
    settings.display = displayAvailable() ? DisplayKind::window : DisplayKind::headless;
    settings.captureFolder = std::string(variable("DEMO_CAPTURE"));
    // Captures are meant to be reproducible, so they run on virtual time unless told otherwise.
    settings.clock = settings.captureFolder.empty() ? ClockKind::real : ClockKind::virtual_;

    const bool good =
        readChoice("DEMO_DISPLAY", kDisplays, settings.display, error) &&
        readChoice("DEMO_CLOCK", kClocks, settings.clock, error) &&
        readInteger("DEMO_FPS", 0, kMaxFramesPerSecond,
                    "a whole number of hertz up to " + std::to_string(kMaxFramesPerSecond) +
                        ", 0 for unpaced",
                    settings.framesPerSecond, error) &&
        readScriptedKeys(settings, error) && readQuitAfter(settings, error) &&
        readChoice("DEMO_CARD", kCards, settings.card, error) &&
        readChoice("DEMO_AUDIO", kAudio, settings.audio, error) &&
        readChoice("DEMO_FULLSCREEN", kSwitch, settings.fullscreen, error) &&
        readWholeNumber("DEMO_SCALE", "", 1, kMaxWindowScale, settings.windowScale, error) &&
        readWholeNumber("DEMO_GRID", "columns", 1, kMaxGridColumns, settings.gridColumns, error) &&
        readChoice("DEMO_RESOLUTION", kResolutions, settings.resolution, error) &&
        readWholeNumber("DEMO_THREADS", "threads", 1, kMaxThreads, settings.threadCount, error) &&
        readVideoStream(settings, error);
    if (!good) {
        return std::nullopt;
    }
    // Above the design every pixel is traced: the grid is the screen.
    if (!settings.resolution.designed() && !variable("DEMO_GRID").empty()) {
        error = rejection("DEMO_GRID", "bad", variable("DEMO_GRID"),
                          "unset when DEMO_RESOLUTION is above 320x200, which traces every pixel");
        return std::nullopt;
    }
    // Virtual time moves by 1/fps per frame; with no rate it would never move.
    if (settings.clock == ClockKind::virtual_ && settings.framesPerSecond == 0) {
        error = rejection("DEMO_FPS", "bad", "0",
                          "a whole number of hertz from 1 on the virtual clock");
        return std::nullopt;
    }
    // A capture is one frame for every 1/fps s: unpaced, the real clock has no such slots.
    if (!settings.captureFolder.empty() && settings.framesPerSecond == 0) {
        error =
            rejection("DEMO_FPS", "bad", "0",
                      "a whole number of hertz from 1 with DEMO_CAPTURE, one frame each 1/fps s");
        return std::nullopt;
    }
    return settings;
}

int availableCores() {
#if defined(__linux__)
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof(cores), &cores) == 0) {
        return std::max(CPU_COUNT(&cores), 1);
    }
#endif
    return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}

}  // namespace pc
