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
//   Host           the window (or nothing), which shows pictures and sends keys and close
//   Terminal       keys typed where the program was started; Capture  PNG frames and WAV
//
// Frames. Both kinds of program poll the keyboard exactly once per frame: the scene programs
// read port 60h, the intro asks the console whether a key is waiting. That poll is the frame
// boundary, done in this order:
//   1. present the screen decoded from video memory (to the window, to the capture),
//   2. move time on (virtual: exactly 1/fps; real: sleep to the next 1/fps slot),
//   3. take input: window events, terminal bytes, Ctrl+C, scripted keys now due, the quit time,
//   4. move port 60h on to the next waiting key event.
// So frame n is shown at time n/fps and a key scripted for time t is seen by the first poll at
// or after t.
//
// Keys. Every key reaches both the console (as a character) and port 60h (as scan codes). Window
// keys bring their own press and release; terminal bytes and scripted keys are typed as a press
// followed by a release.
//
// Waits. A blocking console read and HLT are waits (waitUntil): on the virtual clock time jumps
// to the next moment anything can happen; on the real clock the machine sleeps in short slices
// while it keeps taking input. A wait that nothing could ever end (no deadline, no scripted key,
// no quit time, no terminal, and no window because there is none or the screen is in text mode)
// becomes a quit request.
//
// Quit. A closed window, Ctrl+C or the DEMO_QUIT_AFTER time set a quit request: from then on
// port 60h reads 01h (Esc pressed) and the console always has an Esc waiting, so every program
// leaves through its own shutdown path.
#include "machine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "address_space.h"
#include "capture.h"
#include "clock.h"
#include "console.h"
#include "dos_memory.h"
#include "fault.h"
#include "interrupt_masks.h"
#include "keyboard.h"
#include "screen_decoder.h"
#include "terminal.h"
#include "video_bios.h"
#include "video_card.h"

namespace pc {

namespace {

Machine* currentMachine = nullptr;

constexpr int kCaptureSampleRate = 48000;
// How often a real-clock wait looks for new input.
constexpr std::int64_t kWaitSliceNanoseconds = 5'000'000;

std::int64_t toNanoseconds(double seconds) {
    return std::llround(seconds * 1e9);
}

}  // namespace

struct Machine::Parts : InputSink {
    Parts(const Settings& settings, std::unique_ptr<Host> host, TerminalInput terminalInput)
        : settings(settings),
          terminal(terminalInput == TerminalInput::whenInteractive ? std::make_unique<Terminal>()
                                                                   : nullptr),
          host(host ? std::move(host) : makeHost(settings)),
          capture(settings.captureFolder.empty()
                      ? nullptr
                      : std::make_unique<Capture>(settings.captureFolder, kCaptureSampleRate)),
          clock(settings.clock, settings.framesPerSecond, settings.counterHz),
          card(settings.card),
          memory(card),
          bios(card, memory) {}

    void keyEvent(std::uint8_t xtScanCode, bool pressed, std::uint8_t character) override {
        keyboard.keyEvent(xtScanCode, pressed);
        if (pressed && character != 0) {
            console.type(character);
        }
    }
    void quitRequested() override { quit = true; }

    void typeCharacter(std::uint8_t character) {
        keyboard.typeCharacter(character);
        console.type(character);
    }

    bool terminalTypes() const { return terminal && terminal->interactive(); }

    // When the next scripted key is due, if any is left.
    std::optional<std::int64_t> nextScriptedKey() const {
        if (nextKey == settings.keys.size()) {
            return std::nullopt;
        }
        return toNanoseconds(settings.keys[nextKey].atSeconds);
    }

    std::optional<std::int64_t> quitTime() const {
        if (!settings.quitAfterSeconds) {
            return std::nullopt;
        }
        return toNanoseconds(*settings.quitAfterSeconds);
    }

    void takeInput() {
        host->pumpEvents(*this);
        if (terminalTypes()) {
            for (int byte = terminal->readByte(); byte >= 0; byte = terminal->readByte()) {
                typeCharacter(static_cast<std::uint8_t>(byte));
            }
        }
        if (Terminal::interruptRequested().load()) {
            quit = true;
        }
        const std::int64_t now = clock.nowNanoseconds();
        for (std::optional<std::int64_t> due = nextScriptedKey(); due && *due <= now;
             due = nextScriptedKey()) {
            typeCharacter(settings.keys[nextKey++].character);
        }
        if (const std::optional<std::int64_t> end = quitTime(); end && *end <= now) {
            quit = true;
        }
    }

    void present() {
        const bool shows = host->showsPictures();
        if (!shows && !capture) {
            return;
        }
        const Picture screen = decodeScreen(card);
        if (shows) {
            host->present(screen);
        }
        if (capture && screen.width > 0) {
            capture->writeFrame(screen);
        }
    }

    Settings settings;
    // Declared first so that it is destroyed last: the terminal is restored after all else.
    std::unique_ptr<Terminal> terminal;
    std::unique_ptr<Host> host;
    std::unique_ptr<Capture> capture;
    Clock clock;
    VideoCard card;
    AddressSpace memory;
    VideoBios bios;
    DosMemory dosMemory;
    Keyboard keyboard;
    Console console;
    InterruptMasks masks;
    std::size_t nextKey = 0;  // the next of settings.keys to type
    std::uint64_t frames = 0;
    bool quit = false;
    Machine* previous = nullptr;
};

Machine::Machine(const Settings& settings, std::unique_ptr<Host> host)
    : Machine(settings, std::move(host), TerminalInput::whenInteractive) {}

Machine::Machine(const Settings& settings, std::unique_ptr<Host> host, TerminalInput terminalInput)
    : parts_(std::make_unique<Parts>(settings, std::move(host), terminalInput)) {
    parts_->previous = currentMachine;
    currentMachine = this;
    // Keys scripted for time 0 are there before the program's first look.
    parts_->takeInput();
}

Machine::~Machine() {
    currentMachine = parts_->previous;
}

Machine& Machine::current() {
    if (currentMachine == nullptr) {
        stopOnFault("a DOS call was made with no virtual PC running");
    }
    return *currentMachine;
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
Capture* Machine::capture() {
    return parts_->capture.get();
}
Terminal* Machine::terminal() {
    return parts_->terminal.get();
}

Picture Machine::screen() const {
    return decodeScreen(parts_->card);
}

void Machine::frameBoundary() {
    Parts& parts = *parts_;
    parts.present();
    ++parts.frames;
    parts.clock.endFrame();
    parts.takeInput();
    parts.keyboard.advance();
}

std::uint64_t Machine::framesPresented() const {
    return parts_->frames;
}

void Machine::waitUntil(const std::function<bool()>& done,
                        std::optional<std::int64_t> deadlineNanoseconds) {
    Parts& parts = *parts_;
    for (;;) {
        parts.takeInput();
        const std::int64_t now = parts.clock.nowNanoseconds();
        if (done() || parts.quit || (deadlineNanoseconds && now >= *deadlineNanoseconds)) {
            return;
        }
        // The next moment something is known to happen.
        std::optional<std::int64_t> next = deadlineNanoseconds;
        for (const std::optional<std::int64_t> event :
             {parts.nextScriptedKey(), parts.quitTime()}) {
            if (event && (!next || *event < *next)) {
                next = event;
            }
        }
        // The window is open only while a graphics mode is shown.
        const bool windowOpen =
            parts.host->showsPictures() && parts.card.display() != VideoCard::Display::text;
        const bool personCanType = parts.terminalTypes() || windowOpen;
        if (!next && !personCanType) {
            parts.quit = true;
            return;
        }
        // The real clock sleeps in slices whatever comes next: a Ctrl+C must end the wait too.
        const std::int64_t slice = now + kWaitSliceNanoseconds;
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

void Machine::requestQuit() {
    parts_->quit = true;
}
bool Machine::quitRequested() const {
    return parts_->quit;
}

[[noreturn]] void stopOnFault(std::string_view message) {
    std::fflush(stdout);
    if (currentMachine != nullptr && currentMachine->terminal() != nullptr) {
        currentMachine->terminal()->restore();
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
    std::_Exit(kMachineFaultStatus);
}

int runProgram(int (*programMain)()) {
    std::string error;
    const std::optional<Settings> settings = settingsFromEnvironment(error);
    if (!settings) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    Machine machine(*settings);
    return programMain();
}

}  // namespace pc
