#include "platform/machine/clock.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace pc {

namespace {

constexpr int kDefaultFramesPerSecond = 70;

}  // namespace

// A virtual clock given 0 frames per second runs at 70 and counts as paced; a real one given 0 is
// unpaced.
Clock::Clock(ClockKind kind, int framesPerSecond, std::uint64_t counterHz)
    : kind_(kind),
      base_(kind == ClockKind::virtual_ && framesPerSecond <= 0 ? kDefaultFramesPerSecond
                                                                : framesPerSecond),
      paced_(kind == ClockKind::virtual_ || framesPerSecond > 0),
      counterHz_(counterHz),
      start_(std::chrono::steady_clock::now()) {}

bool Clock::isVirtual() const {
    return kind_ == ClockKind::virtual_;
}

std::int64_t Clock::hostNow() const {
    return base_.fromNanoseconds(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now() - start_)
                                     .count());
}

std::int64_t Clock::peek() const {
    if (isVirtual()) {
        return virtualFrameEnd_;
    }
    return std::max(hostNow(), realFrameEnd_);
}

std::int64_t Clock::now() {
    if (isVirtual() && virtualFrameEnd_ > virtualNow_) {
        virtualNow_ = virtualFrameEnd_;
        notifyListeners(virtualNow_);
    } else if (!isVirtual() && realFrameEnd_ > 0) {
        std::this_thread::sleep_until(steadyTimeOf(std::exchange(realFrameEnd_, 0)));
        notifyListeners(hostNow());
    }
    return peek();
}

std::int64_t Clock::frameStart() const {
    const std::int64_t time = peek();
    if (isVirtual() || !paced_) {
        return time;
    }
    return time / base_.unitsPerFrame() * base_.unitsPerFrame();
}

std::uint64_t Clock::timeStampCounter() {
    return static_cast<std::uint64_t>(base_.eventsBy(now(), Rate{counterHz_}));
}

void Clock::endFrame() {
    if (!paced_) {
        notifyListeners(now());
        return;
    }
    const std::int64_t frame = base_.unitsPerFrame();
    if (isVirtual()) {
        // Mid-slot, after a wait: the slot ends here, with what the program presented before
        // this boundary, as the real clock sleeps to its end.
        virtualFrameEnd_ = passSlotUnderWay() + frame;
        return;
    }
    // The end of the slot under way, slept to at the program's next look (a late frame starts a
    // fresh slot, with no catching up).
    realFrameEnd_ = (now() / frame + 1) * frame;
}

std::int64_t Clock::passSlotUnderWay() {
    const std::int64_t time = now();
    if (!isVirtual()) {
        return time;
    }
    const std::int64_t frame = base_.unitsPerFrame();
    const std::int64_t slotEnd = (time + frame - 1) / frame * frame;
    advanceTo(slotEnd);
    return slotEnd;
}

std::int64_t Clock::scheduleStart(std::int64_t time) const {
    if (isVirtual() || !paced_) {
        return time;
    }
    const std::int64_t frame = base_.unitsPerFrame();
    // With a frame of 100 units, 270 gives 200 + 50 = 250, so the result can lie before `time`.
    return time / frame * frame + frame / 2;
}

std::int64_t Clock::nextTimerTick() {
    const std::int64_t ticks = base_.eventsBy(now(), kTimerRate);
    return base_.timeOf(ticks + 1, kTimerRate);
}

void Clock::advanceTo(std::int64_t time) {
    // This passes a pending frame end first, so listeners hear of it before the jump.
    const std::int64_t before = now();
    if (!isVirtual()) {
        std::this_thread::sleep_until(steadyTimeOf(time));
        notifyListeners(now());
        return;
    }
    if (time > before) {
        // Setting both leaves no frame end pending; a time not after `before` changes nothing.
        virtualNow_ = virtualFrameEnd_ = time;
        notifyListeners(time);
    }
}

std::chrono::steady_clock::time_point Clock::steadyTimeOf(std::int64_t time) const {
    return start_ + std::chrono::nanoseconds(base_.toNanoseconds(time));
}

void Clock::addListener(TimeListener* listener) {
    listeners_.push_back(listener);
}

void Clock::removeListener(TimeListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void Clock::notifyListeners(std::int64_t now) {
    // A copy: a listener may remove itself while being told.
    const std::vector<TimeListener*> listeners = listeners_;
    // A listener removed by another during this round is still called, so it must outlive the
    // round.
    for (TimeListener* listener : listeners) {
        listener->timeAdvanced(now);
    }
}

}  // namespace pc
