#include "platform/sound/private/realtime_output.h"

#include <algorithm>
#include <chrono>

#include "platform/sound/private/tick_thread.h"

namespace pc {
RealTimeOutput::RealTimeOutput(SoundMixer& mixer, AudioSink* sink,
                               const AudioDeviceOpener& openDevice, std::int64_t startNanoseconds)
    : mixer_(mixer),
      sink_(sink),
      startNanoseconds_(startNanoseconds),
      lastCallbackNanoseconds_(steadyNanoseconds()) {
    if (openDevice) {
        device_ = openDevice([this](std::int16_t* out, std::size_t frames) { fill(out, frames); });
    }
    if (device_ != nullptr) {
        queue_ = std::make_unique<CallbackQueue>(mixer_.sampleRate(), device_->periodFrames(),
                                                 device_->queuedPeriods());
        // What a device legitimately buffers on start, with room to spare.
        aheadAllowance_ = 4 * device_->periodFrames() + mixer_.sampleRate() / 4;
        deviceLive_.store(true, std::memory_order_release);
        device_->start();
    } else if (sink_ == nullptr) {
        mixer_.setHeard(false);
    }
    pacer_ = std::thread([this] { pace(); });
}

RealTimeOutput::~RealTimeOutput() {
    {
        // Setting the flag under the lock keeps the wake-up from falling between the pacing
        // thread's test and its sleep.
        std::lock_guard lock(paceLock_);
        stopping_ = true;
    }
    paceWake_.notify_all();
    pacer_.join();
    // Closed here, while the queue, locks and counters that a last callback may touch still exist.
    device_.reset();
}

std::int64_t RealTimeOutput::framesDue(std::int64_t nowNanoseconds) const {
    return (nowNanoseconds - startNanoseconds_) * mixer_.sampleRate() / 1'000'000'000;
}

std::int64_t RealTimeOutput::framesHeard(std::int64_t atNanoseconds) {
    const std::int64_t now = steadyNanoseconds();
    if (playsOnDevice()) {
        return queue_->framesHeard(mixer_.framesMixed(), now);
    }
    mixSilenceTo(now);
    return std::min(mixer_.framesMixed(), framesDue(std::min(atNanoseconds, now)));
}

void RealTimeOutput::mixSilenceTo(std::int64_t untilNanoseconds) {
    std::lock_guard lock(fillLock_);
    if (playsOnDevice()) {
        return;
    }
    const std::int64_t missing = framesDue(untilNanoseconds) - audibleFrames_.load();
    if (missing > 0) {
        mixer_.mix(missing, sink_);
        audibleFrames_ += missing;
    }
}

void RealTimeOutput::fill(std::int16_t* interleaved, std::size_t frames) {
    // Held for the whole callback: a stall declared meanwhile waits for it to finish, and later
    // callbacks find the flag cleared and output zeros.
    std::lock_guard lock(fillLock_);
    if (!playsOnDevice()) {
        std::fill(interleaved, interleaved + 2 * frames, std::int16_t{0});
        return;
    }
    const std::int64_t now = steadyNanoseconds();
    lastCallbackNanoseconds_.store(now, std::memory_order_release);
    queue_->callbackStarted(now, mixer_.framesMixed());
    // With 48000 frames due, an allowance of 16096 and 63600 already audible, room is 496: a
    // 1024-frame period gets 496 frames of module and 528 of silence.
    const std::int64_t room = framesDue(now) + aheadAllowance_ - audibleFrames_.load();
    const auto audible = static_cast<std::size_t>(
        std::clamp<std::int64_t>(room, 0, static_cast<std::int64_t>(frames)));
    mixer_.render(interleaved, audible);
    audibleFrames_ += static_cast<std::int64_t>(audible);
    mixer_.renderSilence(interleaved + 2 * audible, frames - audible);
    if (sink_ != nullptr) {
        sink_->write(interleaved, frames);
    }
}

void RealTimeOutput::pace() {
    const auto epoch = std::chrono::steady_clock::time_point{};
    std::unique_lock lock(paceLock_);
    for (std::int64_t wake = steadyNanoseconds();; wake += kPacingNanoseconds) {
        if (paceWake_.wait_until(lock, epoch + std::chrono::nanoseconds(wake),
                                 [this] { return stopping_; })) {
            return;
        }
        const std::int64_t now = steadyNanoseconds();
        if (playsOnDevice() &&
            now - lastCallbackNanoseconds_.load(std::memory_order_acquire) > kStallNanoseconds) {
            std::lock_guard fillLock(fillLock_);
            deviceLive_.store(false, std::memory_order_release);
            if (sink_ == nullptr) {
                mixer_.setHeard(false);
            }
        }
        if (!playsOnDevice()) {
            mixSilenceTo(now);
        }
        // After a long stall of the host, pace from now rather than in a burst of wake-ups.
        wake = std::max(wake, now - kPacingNanoseconds);
    }
}

}  // namespace pc
