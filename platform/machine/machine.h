// The virtual PC: one instance per program run (or per test), reached by the calls of dos.h
// through Machine::current(). It owns the address space, the DOS memory allocator, the video
// card and its BIOS, the ports, the keyboard, the console and the clock; it is given its host,
// where its frames also go and where else keys come from.
//
// Frame boundary: both kinds of program poll the keyboard exactly once per frame (port 60h in the
// scene programs, the console's key-waiting test in the intro). That poll presents the decoded
// screen to the window, pumps host events, delivers due scripted keys and ends the frame: at the
// next multiple of 1/fps on the virtual clock, paced to the refresh rate on the real clock. The
// capture follows platform time instead (frame_recorder.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/machine/frame_sink.h"
#include "platform/machine/host.h"
#include "platform/machine/key_source.h"
#include "platform/machine/settings.h"
#include "platform/video/picture.h"

namespace pc {

class AddressSpace;
class DosMemory;
class VideoCard;
class VideoBios;
struct InterruptMasks;
class Keyboard;
class Console;
class Clock;

// What a machine is connected to besides its host. Its creator owns them and keeps them alive
// for as long as the machine.
struct MachineConnections {
    FrameSink* frames = nullptr;   // a frame for every 1/fps of platform time (the capture)
    std::vector<KeySource*> keys;  // the terminal; the settings' script is the machine's own
};

// How much platform time a program polls for a key that nobody can ever press (no terminal, no
// window showing, no scripted key left, no quit time) before the machine asks it to quit.
inline constexpr int kUnattendedSeconds = 60;

class Machine {
  public:
    Machine(const Settings& settings, std::unique_ptr<Host> host,
            MachineConnections connections = {});
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // The machine the dos.h calls reach: the most recently constructed one still alive.
    static Machine& current();

    const Settings& settings() const;
    AddressSpace& memory();
    DosMemory& dosMemory();
    VideoCard& card();
    VideoBios& bios();
    InterruptMasks& interruptMasks();
    Keyboard& keyboard();
    Console& console();
    Clock& clock();
    Host& host();

    // What the monitor shows now, decoded from video memory.
    Picture screen() const;

    // Called by the keyboard polls (port 60h, int 21h 0Bh).
    void frameBoundary();
    std::uint64_t framesPresented() const;

    // A wait of the program (a blocking console read, HLT): returns when `done` holds, at
    // platform time `deadline`, or on a quit request, meanwhile taking keys from every source.
    // The virtual clock jumps to the next moment something can happen (the deadline, a
    // scripted key, the quit time); the real clock sleeps. When nothing can ever end the wait
    // (no deadline, no terminal, no open window, no scripted key left) it requests quit instead.
    void waitUntil(const std::function<bool()>& done, std::optional<std::int64_t> deadline);

    // The program has ended: the frame it ended in ends too (on the virtual clock time moves to
    // its end), so that a capture holds it.
    void endRun();

    // Window closed, Ctrl+C or DEMO_QUIT_AFTER: from now on port 60h reads 01h and the console
    // reports Esc waiting, so the program leaves through its own shutdown.
    void requestQuit();
    bool quitRequested() const;
    // The quit request was made because nobody could ever press a key (kUnattendedSeconds).
    bool endedUnattended() const;

    // Before the process ends at once: the key sources give back what they hold.
    void releaseForExit();

  private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace pc
