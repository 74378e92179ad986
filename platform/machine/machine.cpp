// The virtual PC.
//
// A program of this project is a DOS program: it calls the functions of dos.h where it would
// have called the DPMI host, the BIOS, an I/O port or the processor, and those calls reach the
// one Machine alive (Machine::current()). The machine is a small PC made of:
//
//   AddressSpace   flat 32-bit addresses -> host memory: conventional memory, the VGA window,
//                  the video BIOS ROM, the mapped linear frame buffer; anything else faults
//   DosMemory      the paragraph allocator behind DPMI 0100h/0101h
//   VideoCard      video memory, the DAC, the display registers; VideoBios is its int 10h
//   Keyboard       port 60h;   Console  the DOS console's waiting characters
//   InterruptMasks ports 21h/A1h, which decide what wakes HLT
//   Clock          real or virtual time; the time-stamp counter and the interval timer follow it
// and is given by whoever builds it:
//   Host           the window (or nothing), which shows pictures and sends keys and close
//   FrameSink      where the capture's frames go, one for every 1/fps of platform time
//   KeySource      keys from elsewhere: the terminal where the program was started; the
//                  settings' scripted keys are a key source of the machine's own
//
// Frames. Both kinds of program poll the keyboard exactly once per frame: the scene programs
// read port 60h, the intro asks the console whether a key is waiting. That poll is the frame
// boundary, done in this order:
//   1. present the screen decoded from video memory to the window,
//   2. end the frame (virtual: at the next multiple of 1/fps, which passes when the program next
//      looks at the clock; real: sleep to the next 1/fps slot),
//   3. take input: window events, the key sources (terminal bytes, Ctrl+C), scripted keys due
//      by the frame's end, the quit time,
//   4. move port 60h on to the next waiting key event.
// So a key scripted for time t is seen by the first poll that ends a frame at or after t.
//
// Capture. Frame k of a capture is the screen as it stands when platform time leaves
// [k/fps, (k+1)/fps) from power-on (FrameRecorder, which follows the clock), so the capture is
// one timeline with its audio, whatever the program's frames do.
//
// Keys. Every key reaches both the console (as a character) and port 60h (as scan codes). Window
// keys bring their own press and release; terminal bytes and scripted keys are typed as a press
// followed by a release.
//
// Waits. A blocking console read and HLT are waits (waitUntil): on the virtual clock time jumps
// to the next moment anything can happen; on the real clock the machine sleeps in short slices
// while it keeps taking input. A wait that nothing could ever end (no deadline, no scripted key,
// no quit time, no terminal, and no window because there is none or the screen is in text mode)
// becomes a quit request. A program that polls for a key once a frame (the intro's pictures
// that wait for Esc, a scene program) while no key can ever come and no quit time is set is
// asked to quit after kUnattendedSeconds of platform time, and the run says why.
//
// Quit. A closed window, Ctrl+C or the DEMO_QUIT_AFTER time set a quit request: from then on
// port 60h reads 01h (Esc pressed) and the console always has an Esc waiting, so every program
// leaves through its own shutdown path.
#include "platform/machine/machine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

#include "platform/machine/address_space.h"
#include "platform/machine/clock.h"
#include "platform/machine/console.h"
#include "platform/machine/dos_memory.h"
#include "platform/machine/fault.h"
#include "platform/machine/frame_recorder.h"
#include "platform/machine/interrupt_masks.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/scripted_keys.h"
#include "platform/video/screen_decoder.h"
#include "platform/video/video_bios.h"
#include "platform/video/video_card.h"

namespace pc {

namespace {

Machine* gCurrentMachine = nullptr;

// How often a real-clock wait looks for new input.
constexpr std::int64_t kWaitSliceNanoseconds = 5'000'000;
// How long a program may poll for a key that nobody can ever press.
constexpr std::int64_t kUnattendedNanoseconds = std::int64_t{kUnattendedSeconds} * 1'000'000'000;

std::optional<std::int64_t> earlierOf(std::optional<std::int64_t> a,
                                      std::optional<std::int64_t> b) {
    return a && (!b || *a < *b) ? a : b;
}

}  // namespace

struct Machine::Parts : InputSink {
    Parts(const Settings& settings, std::unique_ptr<Host> host, MachineConnections connections)
        : settings(settings),
          host(std::move(host)),
          frameSink(connections.frames),
          keySources(std::move(connections.keys)),
          scriptedKeys(settings.keys),
          clock(settings.clock, settings.framesPerSecond, settings.counterHz),
          card(settings.card, !settings.resolution.designed()),
          memory(card),
          bios(card, memory) {
        if (frameSink != nullptr) {
            recorder.emplace(*frameSink, card, clock.base());
            clock.addListener(&*recorder);
        }
    }
    ~Parts() override {
        if (recorder) {
            clock.removeListener(&*recorder);
        }
    }
    Parts(const Parts&) = delete;
    Parts& operator=(const Parts&) = delete;

    void keyEvent(std::uint8_t xtScanCode, bool pressed, std::uint8_t character) override {
        keyboard.keyEvent(xtScanCode, pressed);
        if (pressed && character != 0) {
            console.type(character);
        }
    }
    void characterTyped(std::uint8_t character) override {
        keyboard.typeCharacter(character);
        console.type(character);
    }
    void quitRequested() override { quit = true; }

    bool personCanType() const {
        return std::any_of(keySources.begin(), keySources.end(),
                           [](const KeySource* source) { return source->personCanType(); }) ||
               windowOpen();
    }

    // The window is open only while a graphics mode is shown.
    bool windowOpen() const {
        return host->showsPictures() && card.display() != VideoCard::Display::text;
    }

    // When the next key known in advance is due (platform time), if any is left.
    std::optional<std::int64_t> nextKnownKey() const {
        std::optional<std::int64_t> next = scriptedKeys.nextKeyNanoseconds();
        for (const KeySource* source : keySources) {
            next = earlierOf(source->nextKeyNanoseconds(), next);
        }
        if (next) {
            return clock.base().fromNanoseconds(*next);
        }
        return std::nullopt;
    }

    std::optional<std::int64_t> quitTime() const {
        if (!settings.quitAfterSeconds) {
            return std::nullopt;
        }
        return clock.base().fromNanoseconds(settingNanoseconds(*settings.quitAfterSeconds));
    }

    // Something that ends a wait without a person: the next known key or the quit time.
    std::optional<std::int64_t> nextKnownEvent() const {
        return earlierOf(nextKnownKey(), quitTime());
    }

    // Keys and the quit time are taken by the end of the frame under way.
    void takeInput() {
        host->pumpEvents(*this);
        const std::int64_t now = clock.peek();
        const std::int64_t nowNanoseconds = clock.base().toNanoseconds(now);
        for (KeySource* source : keySources) {
            source->poll(*this, nowNanoseconds);
        }
        scriptedKeys.poll(*this, nowNanoseconds);
        if (const std::optional<std::int64_t> end = quitTime(); end && *end <= now) {
            quit = true;
        }
    }

    // A poll for a key that no source can ever deliver and no quit time ends: after a stretch
    // of platform time the run ends, as asked to quit, and says so.
    void watchForAnyoneToType() {
        if (personCanType() || nextKnownEvent()) {
            unattendedSince.reset();
            return;
        }
        const std::int64_t now = clock.peek();
        if (!unattendedSince) {
            unattendedSince = now;
        } else if (!quit &&
                   now - *unattendedSince >= clock.base().fromNanoseconds(kUnattendedNanoseconds)) {
            quit = true;
            unattended = true;
        }
    }

    void present() {
        if (host->showsPictures()) {
            decodeScreenInto(card, shown);
            host->present(shown);
        }
    }

    Settings settings;
    std::unique_ptr<Host> host;
    FrameSink* frameSink;
    std::vector<KeySource*> keySources;
    ScriptedKeys scriptedKeys;
    Clock clock;
    VideoCard card;
    AddressSpace memory;
    VideoBios bios;
    DosMemory dosMemory;
    Keyboard keyboard;
    Console console;
    InterruptMasks masks;
    std::optional<FrameRecorder> recorder;  // with a frame sink
    std::uint64_t framesPresented = 0;
    Picture shown;  // the last screen presented, its storage kept for the next
    bool quit = false;
    std::optional<std::int64_t> unattendedSince;  // since when no key could come, if so
    bool unattended = false;                      // ended for that
    Machine* previous = nullptr;
};

Machine::Machine(const Settings& settings, std::unique_ptr<Host> host,
                 MachineConnections connections)
    : parts_(std::make_unique<Parts>(settings, std::move(host), std::move(connections))) {
    parts_->previous = gCurrentMachine;
    gCurrentMachine = this;
    // Keys scripted for time 0 are there before the program's first look.
    parts_->takeInput();
}

Machine::~Machine() {
    gCurrentMachine = parts_->previous;
}

Machine& Machine::current() {
    if (gCurrentMachine == nullptr) {
        stopOnFault("a DOS call was made with no virtual PC running");
    }
    return *gCurrentMachine;
}

const Settings& Machine::settings() const {
    return parts_->settings;
}
AddressSpace& Machine::memory() {
    return parts_->memory;
}
DosMemory& Machine::dosMemory() {
    return parts_->dosMemory;
}
VideoCard& Machine::card() {
    return parts_->card;
}
VideoBios& Machine::bios() {
    return parts_->bios;
}
InterruptMasks& Machine::interruptMasks() {
    return parts_->masks;
}
Keyboard& Machine::keyboard() {
    return parts_->keyboard;
}
Console& Machine::console() {
    return parts_->console;
}
Clock& Machine::clock() {
    return parts_->clock;
}
Host& Machine::host() {
    return *parts_->host;
}

Picture Machine::screen() const {
    return decodeScreen(parts_->card);
}

void Machine::frameBoundary() {
    Parts& parts = *parts_;
    parts.present();
    ++parts.framesPresented;
    parts.clock.endFrame();
    parts.takeInput();
    parts.watchForAnyoneToType();
    parts.keyboard.advance();
}

std::uint64_t Machine::framesPresented() const {
    return parts_->framesPresented;
}

void Machine::waitUntil(const std::function<bool()>& done, std::optional<std::int64_t> deadline) {
    Parts& parts = *parts_;
    // What is there already (a waiting key) takes no time: the pending frame end still passes
    // with the picture the program presents next.
    if (done()) {
        return;
    }
    for (;;) {
        const std::int64_t now = parts.clock.now();
        parts.takeInput();
        if (done() || parts.quit || (deadline && now >= *deadline)) {
            return;
        }
        // The next moment something is known to happen.
        const std::optional<std::int64_t> next = earlierOf(parts.nextKnownEvent(), deadline);
        if (!next && !parts.personCanType()) {
            parts.quit = true;
            return;
        }
        // The real clock sleeps in slices whatever comes next: a Ctrl+C must end the wait too.
        const std::int64_t slice = now + parts.clock.base().fromNanoseconds(kWaitSliceNanoseconds);
        if (!parts.clock.isVirtual()) {
            parts.clock.advanceTo(next ? std::min(*next, slice) : slice);
        } else if (next) {
            parts.clock.advanceTo(*next);
        } else {
            // Virtual time stands still while only a person can end the wait.
            std::this_thread::sleep_for(std::chrono::nanoseconds(kWaitSliceNanoseconds));
        }
    }
}

void Machine::endRun() {
    parts_->clock.passSlotUnderWay();
}

void Machine::requestQuit() {
    parts_->quit = true;
}
bool Machine::quitRequested() const {
    return parts_->quit;
}
bool Machine::endedUnattended() const {
    return parts_->unattended;
}

void Machine::releaseForExit() {
    for (KeySource* source : parts_->keySources) {
        source->release();
    }
}

[[noreturn]] void stopOnFault(std::string_view message) {
    std::fflush(stdout);
    if (gCurrentMachine != nullptr) {
        gCurrentMachine->releaseForExit();
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
    std::_Exit(kMachineFaultStatus);
}

}  // namespace pc
