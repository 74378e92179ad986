/*
 * Builds headless machines for sound tests, steps them frame by frame to a given time, and loads
 * the module from disk. Both factories start from default settings, change only what their kind of
 * test needs, and turn terminal input off. A test then drives the machine it owns through its
 * frame boundaries.
 */
#include "sound_fixtures.h"

#include <cstdlib>
#include <filesystem>

#include "clock.h"
#include "file_bytes.h"

namespace soundtest {
namespace {

// Where the test program started, read before a test enters a folder of its own.
const std::filesystem::path kStartFolder = std::filesystem::current_path();

}  // namespace

std::unique_ptr<pc::Machine> virtualMachine(const std::string& captureFolder) {
    pc::Settings settings;
    settings.clock = pc::ClockKind::virtual_;
    settings.captureFolder = captureFolder;
    return std::make_unique<pc::Machine>(settings, pc::makeHeadlessHost(),
                                         pc::Machine::TerminalInput::never);
}

std::unique_ptr<pc::Machine> realMachine(pc::AudioKind audio, const std::string& captureFolder) {
    pc::Settings settings;
    settings.audio = audio;
    settings.captureFolder = captureFolder;
    return std::make_unique<pc::Machine>(settings, pc::makeHeadlessHost(),
                                         pc::Machine::TerminalInput::never);
}

// The time is checked before each boundary, so the last frame may overshoot: at 70 frames a
// second, 0.05 s is 3.5 frames and takes 4 boundaries from a fresh start.
void runFramesUntil(pc::Machine& machine, double seconds) {
    const auto end = static_cast<std::int64_t>(seconds * 1e9);
    while (machine.clock().nowNanoseconds() < end) {
        machine.frameBoundary();
    }
}

std::optional<std::vector<std::uint8_t>> realModule() {
    const char* dataDir = std::getenv("DEMO_DATA_DIR");
    // When DEMO_DATA_DIR is set, it alone decides; the start folder is not tried as well.
    const std::filesystem::path path =
        (dataDir ? std::filesystem::path(dataDir) : kStartFolder) / "mordune.xm";
    if (!std::filesystem::is_regular_file(path)) {
        return std::nullopt;
    }
    return test_support::readFileBytes(path);
}

}  // namespace soundtest
