// Platform time is counted exactly, in units of which a second holds a whole number of both
// nanoseconds and frames: lcm(10^9, fps) units a second (7 x 10^9 at 70 Hz). Frame n then ends
// at exactly n / fps s, and every rate counted against the clock (the sound kit's ticks and
// samples, the interval timer, the time-stamp counter) is counted from that exact time, with no
// rounding on the way: at 70 Hz the kit's 70000 mHz tick count is n at frame n, for every n.
#pragma once

#include <cstdint>

namespace pc {

// `events` every `seconds` seconds: 70000 mHz is {70000, 1000}, the interval timer's ticks
// {1193182, 65536}.
struct Rate {
    std::uint64_t events = 0;
    std::uint64_t seconds = 1;
};

class TimeBase {
  public:
    // A rate of 0 (the unpaced real clock) counts in nanoseconds.
    explicit TimeBase(int framesPerSecond);

    std::int64_t unitsPerSecond() const { return unitsPerSecond_; }
    std::int64_t unitsPerFrame() const { return unitsPerFrame_; }

    // Products beyond 64 bits saturate: a time that far out never comes.
    std::int64_t fromNanoseconds(std::int64_t nanoseconds) const;
    std::int64_t toNanoseconds(std::int64_t units) const;  // rounded down

    // Events of `rate`, the first one `1 / rate` after time 0, that have happened by `units`:
    // floor(units x rate).
    std::int64_t eventsBy(std::int64_t units, Rate rate) const;
    // The moment event `n` happens, ceil(n / rate): the first time at which eventsBy gives n.
    std::int64_t timeOf(std::int64_t n, Rate rate) const;

  private:
    std::int64_t unitsPerSecond_;
    std::int64_t unitsPerNanosecond_;
    std::int64_t unitsPerFrame_;
};

}  // namespace pc
