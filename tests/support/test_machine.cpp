/*
 * Assembles a machine whose host stores the pictures shown and types the keys a test has queued.
 * Test and host share one Record: the test fills in keys or a close request, and the host acts on
 * them when the machine pumps events.
 */
#include "tests/support/test_machine.h"

#include "platform/host/devices.h"

namespace test_support {

// A close request is passed on before the keys. Each queued character becomes a press and a
// release, and the queue is left empty.
void RecordingHost::pumpEvents(pc::InputSink& input) {
    if (record_->closeAtNextPump) {
        input.quitRequested();
    }
    for (; !record_->keysToPress.empty(); record_->keysToPress.pop_front()) {
        input.keyEvent(kKeyCode, true, record_->keysToPress.front());
        input.keyEvent(kKeyCode, false, 0);
    }
}

pc::Settings virtualSettings(pc::CardProfile card) {
    pc::Settings settings;
    settings.clock = pc::ClockKind::virtual_;
    settings.card = card;
    return settings;
}

namespace detail {

// Members are built in declaration order, so the capture exists when the sound connection takes
// its pointer.
TestMachineParts::TestMachineParts(const pc::Settings& settings)
    : record(std::make_shared<RecordingHost::Record>()),
      capture(settings.captureFolder.empty()
                  ? nullptr
                  : std::make_unique<pc::Capture>(settings.captureFolder,
                                                  TestMachine::kCaptureSampleRate)),
      sound({.startOutputs = [] { return pc::startAudioOutputs(); },
             .heard = capture.get(),
             .heardSampleRate = TestMachine::kCaptureSampleRate,
             .consoleAnswers = false}) {}

}  // namespace detail

// The parts are the first base class, so the record and capture are ready when pc::Machine is
// constructed and outlive it on destruction.
TestMachine::TestMachine(const pc::Settings& settings, bool window,
                         std::vector<pc::KeySource*> keys)
    : detail::TestMachineParts(settings),
      pc::Machine(settings, std::make_unique<RecordingHost>(record, window),
                  {.frames = capture.get(), .keys = std::move(keys)}) {}

}  // namespace test_support
