/*
 * Provides sound tests with recording test machines, a loop that runs one up to a given time, and
 * the module file if present. The virtual machine takes its settings from virtualSettings, while
 * the real one starts from plain defaults and a chosen audio kind. Both capture to the folder
 * passed in.
 */
#include "tests/support/sound_fixtures.h"

#include <cstdlib>
#include <filesystem>

#include "platform/machine/clock.h"
#include "tests/support/file_bytes.h"

namespace soundtest {
namespace {

// Where the test program started, read before a test enters a folder of its own.
const std::filesystem::path kStartFolder = std::filesystem::current_path();

}  // namespace

std::unique_ptr<test_support::TestMachine> virtualMachine(const std::string& captureFolder) {
    pc::Settings settings = test_support::virtualSettings();
    settings.captureFolder = captureFolder;
    return std::make_unique<test_support::TestMachine>(settings);
}

std::unique_ptr<test_support::TestMachine> realMachine(pc::AudioKind audio,
                                                       const std::string& captureFolder) {
    pc::Settings settings;
    settings.audio = audio;
    settings.captureFolder = captureFolder;
    return std::make_unique<test_support::TestMachine>(settings);
}

// Relies on frameBoundary to move the clock on. The clock's ticks are converted to nanoseconds
// before comparing, and a time already reached runs no frame.
void runFramesUntil(pc::Machine& machine, double seconds) {
    const auto end = static_cast<std::int64_t>(seconds * 1e9);
    while (machine.clock().base().toNanoseconds(machine.clock().now()) < end) {
        machine.frameBoundary();
    }
}

// A missing file is an ordinary result, not an error, so the caller can tell it from a module that
// was read.
std::optional<std::vector<std::uint8_t>> realModule() {
    const char* dataDir = std::getenv("DEMO_DATA_DIR");
    const std::filesystem::path path =
        (dataDir ? std::filesystem::path(dataDir) : kStartFolder) / "mordune.xm";
    if (!std::filesystem::is_regular_file(path)) {
        return std::nullopt;
    }
    return test_support::readFileBytes(path);
}

}  // namespace soundtest
