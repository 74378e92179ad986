/*
 * Measures elapsed time in time-stamp counter cycles, at a rate found from the length of one timer
 * tick. startClock calibrates while the rate is still 0, then sets the origin; elapsedSeconds
 * applies the same shift and rate to the distance from it. So startClock must come first, or the
 * division is by 0.
 */
#include "display/cpu_clock.h"

#include <cmath>
#include <limits>

#include "platform/machine/dos.h"

namespace display {

namespace {

constexpr std::uint16_t kMasterMask = 0x21;
constexpr std::uint16_t kSlaveMask = 0xA1;
constexpr std::uint8_t kOnlyTimer = 0xFE;
constexpr std::uint8_t kNothing = 0xFF;
// The timer's ticks an hour, as the calibration takes them.
constexpr std::uint64_t kTicksPerHour = 65536;
constexpr std::uint64_t kSecondsPerHour = 3600;

}  // namespace

void CpuClock::calibrate() {
    // Only the timer may end the halts, so that each lasts exactly until the next tick.
    const std::uint8_t master = pc::inPort(kMasterMask);
    const std::uint8_t slave = pc::inPort(kSlaveMask);
    pc::outPort(kMasterMask, kOnlyTimer);
    pc::outPort(kSlaveMask, kNothing);
    // This halt may begin in mid-tick, so it only lines up with a tick; the count starts after it.
    pc::halt();
    const std::uint64_t t0 = pc::readTimeStampCounter();
    pc::halt();
    const std::uint64_t t1 = pc::readTimeStampCounter();
    const std::uint64_t rate = (t1 - t0) * kTicksPerHour / kSecondsPerHour;
    counterShift_ = 0;
    // A rate of 3,000,000,000 exceeds 2147483647, so the shift becomes 1 and 1,500,000,000 is
    // stored.
    while ((rate >> counterShift_) > std::numeric_limits<std::int32_t>::max()) {
        ++counterShift_;
    }
    cyclesPerSecond_ = static_cast<std::int32_t>(rate >> counterShift_);
    pc::outPort(kMasterMask, master);
    pc::outPort(kSlaveMask, slave);
}

std::int32_t CpuClock::startClock() {
    if (cyclesPerSecond_ == 0) {
        calibrate();
    }
    origin_ = pc::readTimeStampCounter();
    return cyclesPerSecond_;
}

double CpuClock::elapsedSeconds() const {
    const auto cycles = static_cast<std::int64_t>(pc::readTimeStampCounter() - origin_);
    return std::ldexp(static_cast<double>(cycles), -counterShift_) /
           static_cast<double>(cyclesPerSecond_);
}

}  // namespace display
