/*
 * Each callback pins the stream to the clock, and a query in between adds the playing time elapsed
 * since then; the lock keeps both halves of that pin consistent across threads.
 */
#include "platform/sound/private/device_queue.h"

#include <algorithm>

namespace pc {

CallbackQueue::CallbackQueue(int sampleRate, std::int64_t periodFrames, int queuedPeriods)
    : sampleRate_(sampleRate), queuedFrames_(periodFrames * queuedPeriods) {}

void CallbackQueue::callbackStarted(std::int64_t nowNanoseconds, std::int64_t framesMixed) {
    std::lock_guard lock(lock_);
    started_ = true;
    callbackNanoseconds_ = nowNanoseconds;
    framesBeforeCallback_ = framesMixed;
}

std::int64_t CallbackQueue::framesHeard(std::int64_t framesMixed, std::int64_t nowNanoseconds) {
    std::lock_guard lock(lock_);
    if (!started_) {
        return 0;
    }
    const std::int64_t sinceCallback =
        std::max<std::int64_t>(0, nowNanoseconds - callbackNanoseconds_);
    const std::int64_t played = sinceCallback * sampleRate_ / 1'000'000'000;
    // With 10240 frames mixed before the callback, 2048 queued and 10 ms gone at 48 kHz: 10240 -
    // 2048 + 480 = 8672.
    const std::int64_t estimate = framesBeforeCallback_ - queuedFrames_ + played;
    lastHeard_ = std::max(lastHeard_, std::min(estimate, framesMixed));
    return lastHeard_;
}

}  // namespace pc
