// The times of the tick callbacks: installed at platform time `start`, tick n (counted from 1) is
// due exactly n / rate seconds later (time_base.h), so the schedule never drifts, whatever the
// rate in millihertz, and on the virtual clock at 70000 mHz tick n falls on frame n's end.
#pragma once

#include "platform/sound/private/internals_guard.h"

#include <cstdint>

#include "platform/machine/time_base.h"

namespace pc {

struct TickSchedule {
    TimeBase base{0};
    std::uint32_t rateMillihertz = 0;
    std::int64_t start = 0;

    // Ticks due by platform time `now`.
    std::uint64_t ticksBy(std::int64_t now) const {
        return now <= start ? 0 : static_cast<std::uint64_t>(base.eventsBy(now - start, rate()));
    }
    // The first moment at which tick `n` is due.
    std::int64_t tickTime(std::uint64_t n) const {
        return start + base.timeOf(static_cast<std::int64_t>(n), rate());
    }

  private:
    Rate rate() const { return {rateMillihertz, 1000}; }
};

}  // namespace pc
