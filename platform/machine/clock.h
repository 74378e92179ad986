// The platform clock. Real: host steady time since the machine started. Virtual: time moves
// only when the program waits (frame boundary, HLT, a blocking console read), so runs are
// deterministic. Every time source of the PC (time-stamp counter, interval timer, the sound
// kit's ticks and mixing) follows this clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/machine/settings.h"

namespace pc {

// Something that must follow virtual time (the sound kit: tick callbacks and mixing). Called on
// the program's thread each time virtual time has moved forward.
class TimeListener {
  public:
    virtual ~TimeListener() = default;
    virtual void timeAdvanced(std::int64_t nowNanoseconds) = 0;
};

class Clock {
  public:
    // The interval timer's input clock and its standard divisor: 1193182 / 65536 ticks a second.
    static constexpr std::int64_t kTimerInputHz = 1193182;
    static constexpr std::int64_t kTimerDivisor = 65536;
    // On the virtual clock a rate of 0 (unpaced) means the default 70 Hz: virtual time must move.
    Clock(ClockKind kind, int framesPerSecond, std::uint64_t counterHz);

    bool isVirtual() const;
    std::int64_t nowNanoseconds() const;
    std::uint64_t timeStampCounter() const;  // now x counterHz, exact on the virtual clock

    // The frame boundary: virtual time moves on by exactly 1/fps (frame n ends at n x 1e9 / fps
    // nanoseconds after the last wait that was not a frame); the real clock sleeps until the
    // next 1/fps slot (no sleep with fps 0).
    void endFrame();
    // HLT with only the timer unmasked: until the next timer tick.
    void waitForTimerTick();
    // A blocking wait (console read, HLT) until `nanoseconds`: the virtual clock jumps there,
    // the real clock sleeps until then.
    void advanceTo(std::int64_t nanoseconds);

    void addListener(TimeListener* listener);
    void removeListener(TimeListener* listener);

    // Time of timer tick `tick` (tick 0 at the machine's start) and of the first tick after now.
    static std::int64_t timerTickNanoseconds(std::int64_t tick);
    std::int64_t nextTimerTickNanoseconds() const;

  private:
    void notifyListeners();

    ClockKind kind_;
    int framesPerSecond_;
    std::uint64_t counterHz_;
    std::chrono::steady_clock::time_point start_;
    // Virtual time: `framesSinceBase_` frames of 1/fps after the last wait that was not a frame.
    std::int64_t baseNanoseconds_ = 0;
    std::int64_t framesSinceBase_ = 0;
    std::vector<TimeListener*> listeners_;
};

}  // namespace pc
