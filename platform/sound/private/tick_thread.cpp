/*
 * Calls the tick callback from a thread of its own, sleeping until each tick's due time and waking
 * early when the destructor asks it to stop.
 */
#include "platform/sound/private/tick_thread.h"

#include <chrono>

namespace pc {

std::int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// thread_ is declared last, so run() starts only once the lock, condition and flag exist.
TickThread::TickThread(const Clock& clock, TickSchedule schedule, std::function<void()> tick)
    : clock_(clock), schedule_(schedule), tick_(std::move(tick)), thread_([this] { run(); }) {}

TickThread::~TickThread() {
    {
        std::lock_guard lock(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void TickThread::run() {
    std::unique_lock lock(lock_);
    for (std::uint64_t n = 1;; ++n) {
        const auto due = clock_.steadyTimeOf(schedule_.tickTime(n));
        if (wake_.wait_until(lock, due, [this] { return stopping_; })) {
            return;
        }
        // Unlocked, so the destructor can set stopping_ during a callback; the next wait checks it
        // before sleeping.
        lock.unlock();
        tick_();
        lock.lock();
    }
}

}  // namespace pc
