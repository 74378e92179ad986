// The times of the tick callbacks: installed at `startNanoseconds`, tick n (counted from 1) is due
// n / rate seconds later, so the schedule never drifts, whatever the rate in millihertz.
#pragma once

#include "platform/sound/private/internals_guard.h"

#include <cstdint>

namespace pc {

struct TickSchedule {
    std::uint32_t rateMillihertz = 0;
    std::int64_t startNanoseconds = 0;

    // Ticks due by `nowNanoseconds`: floor(elapsed x rate / 1e12).
    std::uint64_t ticksBy(std::int64_t nowNanoseconds) const {
        if (nowNanoseconds <= startNanoseconds) {
            return 0;
        }
        const auto elapsed = static_cast<unsigned __int128>(nowNanoseconds - startNanoseconds);
        return static_cast<std::uint64_t>(elapsed * rateMillihertz / kPicosPerSecond);
    }
    // The first moment at which tick `n` is due.
    std::int64_t tickTime(std::uint64_t n) const {
        const unsigned __int128 scaled = static_cast<unsigned __int128>(n) * kPicosPerSecond;
        return startNanoseconds +
               static_cast<std::int64_t>((scaled + rateMillihertz - 1) / rateMillihertz);
    }

  private:
    // Nanoseconds x millihertz per tick.
    static constexpr std::uint64_t kPicosPerSecond = 1'000'000'000'000ull;
};

}  // namespace pc
