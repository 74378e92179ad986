// The scene programs' clock: the processor's time-stamp counter, calibrated once against the
// interval timer's tick, taken to be 65536 ticks an hour (18.2044 a second against the true
// 18.2065, so one real second reads 1.000114 seconds).
//
// The rate is a positive signed 32-bit number, as the design divides by it. Counters of 2^31
// cycles a second or more would not fit: for them the counter is counted in units of 2^k cycles,
// k the smallest shift that brings the calibrated rate below 2^31. The rate is then the
// calibration quotient shifted right by k, and a counter difference is scaled by 2^-k exactly
// (a change of the floating-point exponent) before the division, so the only loss is the
// truncation of the rate, below one part in 2^30. Slower counters get k = 0: the design's own
// arithmetic, unchanged. The 64-bit calibration product covers counters up to 2^48 cycles a tick
// (some 5 x 10^15 a second).
#pragma once

#include <cstdint>

namespace display {

class CpuClock {
  public:
    // Calibrates on the first call only; every call sets the time origin to now. Returns the
    // calibrated rate, in units of 2^counterShift() cycles a second.
    std::int32_t startClock();
    // Seconds since the last startClock.
    double elapsedSeconds() const;

    std::int32_t cyclesPerSecond() const { return cyclesPerSecond_; }
    int counterShift() const { return counterShift_; }

  private:
    void calibrate();

    std::int32_t cyclesPerSecond_ = 0;  // 0 until calibrated
    int counterShift_ = 0;
    std::uint64_t origin_ = 0;
};

}  // namespace display
