// The platform clock. Real: host steady time since the machine started. Virtual: time moves
// only when the program waits (frame boundary, HLT, a blocking console read), so runs are
// deterministic. Every time source of the PC (time-stamp counter, interval timer, the sound
// kit's ticks and mixing) follows this clock. Times are in the exact units of time_base.h,
// counted from the machine's start (power-on).
//
// The program's frames are the slots of 1/fps from power-on, on either clock. A frame's end
// passes when the program next looks at the clock (the counter, the sound kit) or waits, or at
// the next frame boundary at the latest: the virtual clock moves on there, the real clock sleeps
// there until the slot's end. So whatever the program does between its poll and that look (the
// intro's first phase presents there) belongs to the frame the poll began. On the virtual clock a
// poll that comes mid-slot (the first after a wait) ends that slot at once: what the program
// presented before it (the scene programs' first picture) stands there.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/machine/settings.h"
#include "platform/machine/time_base.h"

namespace pc {

// Something that follows platform time: the capture's frames; on the virtual clock the sound
// kit (tick callbacks and mixing). Called on the program's thread each time time has moved on.
class TimeListener {
  public:
    virtual ~TimeListener() = default;
    virtual void timeAdvanced(std::int64_t now) = 0;
};

class Clock {
  public:
    // The interval timer's input clock over its standard divisor: 1193182 / 65536 ticks a second.
    static constexpr Rate kTimerRate{1193182, 65536};
    // On the virtual clock a rate of 0 (unpaced) means the default 70 Hz: virtual time must move.
    Clock(ClockKind kind, int framesPerSecond, std::uint64_t counterHz);

    bool isVirtual() const;
    const TimeBase& base() const { return base_; }

    // Platform time as the program sees it: a pending frame end passes first.
    std::int64_t now();
    // The time now() gives, without passing a pending frame end (no listener is told): for the
    // machine's own timing of keys and of the quit request.
    std::int64_t peek() const;
    std::uint64_t timeStampCounter();  // now x counterHz
    // The start of the frame under way as peek() sees it: on the paced real clock the slot the
    // time lies in, where the program woke; otherwise that time itself.
    std::int64_t frameStart() const;

    // The frame boundary: once any frame end still pending has passed, the virtual clock ends
    // the slot under way if the boundary comes mid-slot, and the next frame ends with the next
    // slot; the real clock's frame ends with the slot under way (never with fps 0).
    void endFrame();
    // The time after any frame end still pending, on the virtual clock moved on to the end of
    // the slot under way (unmoved on a boundary).
    std::int64_t passSlotUnderWay();
    // A blocking wait (console read, HLT) until `time`: the virtual clock jumps there, the real
    // clock sleeps until then.
    void advanceTo(std::int64_t time);

    void addListener(TimeListener* listener);
    void removeListener(TimeListener* listener);

    // Where a steady schedule begun at `time` starts (the sound kit's ticks): on the virtual clock
    // `time` itself, a frame end, so that at equal rates tick n falls on frame n's end; on the
    // paced real clock the middle of the frame slot `time` lies in, half a frame from the frame
    // ends the program wakes at, so that the host's wake-up delays below half a frame still leave
    // one tick to each frame. Unpaced, `time` itself.
    std::int64_t scheduleStart(std::int64_t time) const;
    // The first timer tick after now (tick 0 at the machine's start).
    std::int64_t nextTimerTick();
    // Real clock: the host's steady time of a platform time, for threads that wait for one.
    std::chrono::steady_clock::time_point steadyTimeOf(std::int64_t time) const;

  private:
    void notifyListeners(std::int64_t now);
    std::int64_t hostNow() const;  // the real clock's time, any frame end pending aside

    ClockKind kind_;
    TimeBase base_;
    bool paced_;
    std::uint64_t counterHz_;
    std::chrono::steady_clock::time_point start_;
    std::int64_t virtualNow_ = 0;       // what the listeners were last told
    std::int64_t virtualFrameEnd_ = 0;  // a frame end still to pass when above virtualNow_
    std::int64_t realFrameEnd_ = 0;     // a frame end the real clock is still to sleep to, or 0
    std::vector<TimeListener*> listeners_;
};

}  // namespace pc
