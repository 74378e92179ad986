/*
 * Converts between clock units, nanoseconds and event counts with integers alone. The event
 * conversions multiply in 128 bits and divide last, so a result is rounded once, then clamped to
 * 64 bits. The unit depends on the frame rate, so times from TimeBases of different rates don't
 * mix.
 */
#include "platform/machine/time_base.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace pc {
namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr auto kLatest = static_cast<__int128>(std::numeric_limits<std::int64_t>::max());

std::int64_t saturated(__int128 value) {
    return static_cast<std::int64_t>(std::clamp<__int128>(value, 0, kLatest));
}

}  // namespace

// The later members are computed from unitsPerSecond_, so it must stay declared first.
TimeBase::TimeBase(int framesPerSecond)
    : unitsPerSecond_(framesPerSecond > 0 ? std::lcm(kNanosecondsPerSecond,
                                                     static_cast<std::int64_t>(framesPerSecond))
                                          : kNanosecondsPerSecond),
      unitsPerNanosecond_(unitsPerSecond_ / kNanosecondsPerSecond),
      unitsPerFrame_(framesPerSecond > 0 ? unitsPerSecond_ / framesPerSecond : unitsPerSecond_) {}

std::int64_t TimeBase::fromNanoseconds(std::int64_t nanoseconds) const {
    return saturated(static_cast<__int128>(nanoseconds) * unitsPerNanosecond_);
}

std::int64_t TimeBase::toNanoseconds(std::int64_t units) const {
    return units / unitsPerNanosecond_;
}

std::int64_t TimeBase::eventsBy(std::int64_t units, Rate rate) const {
    if (units <= 0 || rate.events == 0) {
        return 0;
    }
    const __int128 scaled = static_cast<__int128>(units) * rate.events;
    return saturated(scaled / (static_cast<__int128>(unitsPerSecond_) * rate.seconds));
}

std::int64_t TimeBase::timeOf(std::int64_t n, Rate rate) const {
    if (n <= 0) {
        return 0;
    }
    // With no events the moment never comes; returning here also avoids dividing by zero below.
    if (rate.events == 0) {
        return std::numeric_limits<std::int64_t>::max();
    }
    const __int128 scaled = static_cast<__int128>(n) * unitsPerSecond_ * rate.seconds;
    const auto events = static_cast<__int128>(rate.events);
    // Adding events - 1 rounds up: at 70 Hz and 3 events a second, event 1 falls at 2333333334
    // units, where eventsBy first gives 1.
    return saturated((scaled + events - 1) / events);
}

}  // namespace pc
