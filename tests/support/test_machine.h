// A virtual PC for a test, wired as the program runner wires one but with a host that records
// what it is shown and no terminal, so that a test never waits for a person: the settings the
// test picks (the virtual clock unless it says otherwise), a capture when the settings name a
// folder, and the sound kit connected to that capture and to the host's audio output.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/host/capture.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "platform/machine/settings.h"
#include "platform/sound/sound_connection.h"

namespace test_support {

// Records the pictures presented; delivers key events queued by the test at the next pump.
class RecordingHost final : public pc::Host {
  public:
    struct Record {
        std::vector<pc::Picture> presented;
        std::deque<std::uint8_t> keysToPress;  // characters, typed at the next pump
        bool closeAtNextPump = false;
    };

    // Every key of this host is the space bar, whatever it types.
    static constexpr std::uint8_t kKeyCode = 0x39;

    RecordingHost(std::shared_ptr<Record> record, bool window)
        : record_(std::move(record)), window_(window) {}

    void present(const pc::Picture& screen) override { record_->presented.push_back(screen); }
    void pumpEvents(pc::InputSink& input) override;
    bool showsPictures() const override { return window_; }

  private:
    std::shared_ptr<Record> record_;
    bool window_;
};

// The settings of a test machine: the virtual clock and the card asked for.
pc::Settings virtualSettings(pc::CardProfile card = pc::CardProfile::vbe);

namespace detail {
// What a TestMachine builds before its machine, so that it is there when the machine starts.
struct TestMachineParts {
    explicit TestMachineParts(const pc::Settings& settings);
    std::shared_ptr<RecordingHost::Record> record;
    std::unique_ptr<pc::Capture> capture;
    pc::SoundConnectionScope sound;
};
}  // namespace detail

class TestMachine : private detail::TestMachineParts, public pc::Machine {
  public:
    static constexpr int kCaptureSampleRate = 48000;

    // `window`: the host says its pictures are seen, as a window's are. `keys`: key sources
    // besides the settings' script (a terminal, say), kept alive by the test.
    explicit TestMachine(const pc::Settings& settings = virtualSettings(), bool window = false,
                         std::vector<pc::KeySource*> keys = {});

    using detail::TestMachineParts::record;
};

}  // namespace test_support
