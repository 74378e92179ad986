// The virtual PC: one instance per program run (or per test), reached by the calls of dos.h
// through Machine::current(). It owns the address space, the DOS memory allocator, the video
// card and its BIOS, the ports, the keyboard, the console, the clock and the host.
//
// Frame boundary: both kinds of program poll the keyboard exactly once per frame (port 60h in the
// scene programs, the console's key-waiting test in the intro). That poll presents the decoded
// screen (window and capture), pumps host events, delivers due scripted keys and moves time on:
// by exactly 1/fps on the virtual clock, paced to the refresh rate on the real clock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "host.h"
#include "picture.h"
#include "settings.h"

namespace pc {

class AddressSpace;
class DosMemory;
class VideoCard;
class VideoBios;
struct InterruptMasks;
class Keyboard;
class Console;
class Clock;
class Capture;
class Terminal;

class Machine {
  public:
    // A null host is chosen from the settings (window or headless).
    explicit Machine(const Settings& settings, std::unique_ptr<Host> host = nullptr);
    // Whether keys typed at the terminal reach the console (when standard input is one). Tests
    // leave it out so that they never wait for a person.
    enum class TerminalInput { whenInteractive, never };
    Machine(const Settings& settings, std::unique_ptr<Host> host, TerminalInput terminalInput);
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
    Capture* capture();    // null when not capturing
    Terminal* terminal();  // null when terminal input is off

    // What the monitor shows now, decoded from video memory.
    Picture screen() const;

    // Called by the keyboard polls (port 60h, int 21h 0Bh).
    void frameBoundary();
    std::uint64_t framesPresented() const;

    // A wait of the program (a blocking console read, HLT): returns when `done` holds, at
    // `deadlineNanoseconds`, or on a quit request, meanwhile taking keys from every source.
    // The virtual clock jumps to the next moment something can happen (the deadline, a
    // scripted key, the quit time); the real clock sleeps. When nothing can ever end the wait
    // (no deadline, no terminal, no open window, no scripted key left) it requests quit instead.
    void waitUntil(const std::function<bool()>& done,
                   std::optional<std::int64_t> deadlineNanoseconds);

    // Window closed, Ctrl+C or DEMO_QUIT_AFTER: from now on port 60h reads 01h and the console
    // reports Esc waiting, so the program leaves through its own shutdown.
    void requestQuit();
    bool quitRequested() const;

  private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// Program entry helper: reads the settings (a bad value prints one line and returns 2), builds
// the machine, runs `programMain` and shuts the machine down (window closed, capture finished,
// terminal restored). Returns the program's exit status.
int runProgram(int (*programMain)());

}  // namespace pc
