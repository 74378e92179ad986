// The tick callbacks on the real clock: a thread of the kit that calls `tick` on a steady
// schedule of platform time, the clock the frames are paced by. A late wake-up (a busy host) is
// made up at once, so the count keeps to the schedule.
#pragma once

#include "platform/sound/private/internals_guard.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/machine/clock.h"
#include "platform/sound/private/tick_schedule.h"

namespace pc {

class TickThread {
  public:
    // The schedule is in the platform time of `clock`, a real clock.
    TickThread(const Clock& clock, TickSchedule schedule, std::function<void()> tick);
    ~TickThread();  // stops; returns once no tick runs any more
    TickThread(const TickThread&) = delete;
    TickThread& operator=(const TickThread&) = delete;

  private:
    void run();

    const Clock& clock_;
    const TickSchedule schedule_;
    const std::function<void()> tick_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

// Host steady time, the time base of the kit's threads on the real clock.
std::int64_t steadyNanoseconds();

}  // namespace pc
