#include "platform/machine/clock.h"

#include <algorithm>
#include <thread>

namespace pc {

namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr int kDefaultFramesPerSecond = 70;

// floor(a x b / c) without overflowing 64 bits on the way, for c < 2^32 and a result that fits:
// a = qa c + ra and b = qb c + rb give a b / c = qa b + qb ra + ra rb / c, with ra rb < c^2.
std::uint64_t mulDivFloor(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    const std::uint64_t ra = a % c;
    return (a / c) * b + (b / c) * ra + ra * (b % c) / c;
}

}  // namespace

Clock::Clock(ClockKind kind, int framesPerSecond, std::uint64_t counterHz)
    : kind_(kind),
      framesPerSecond_(kind == ClockKind::virtual_ && framesPerSecond <= 0 ? kDefaultFramesPerSecond
                                                                           : framesPerSecond),
      counterHz_(counterHz),
      start_(std::chrono::steady_clock::now()) {}

bool Clock::isVirtual() const {
    return kind_ == ClockKind::virtual_;
}

std::int64_t Clock::nowNanoseconds() const {
    if (isVirtual()) {
        return baseNanoseconds_ +
               static_cast<std::int64_t>(mulDivFloor(static_cast<std::uint64_t>(framesSinceBase_),
                                                     kNanosecondsPerSecond,
                                                     static_cast<std::uint64_t>(framesPerSecond_)));
    }
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                                start_)
        .count();
}

std::uint64_t Clock::timeStampCounter() const {
    return mulDivFloor(static_cast<std::uint64_t>(nowNanoseconds()), counterHz_,
                       kNanosecondsPerSecond);
}

void Clock::endFrame() {
    if (isVirtual()) {
        ++framesSinceBase_;
        notifyListeners();
        return;
    }
    if (framesPerSecond_ <= 0) {
        return;
    }
    // Sleep to the start of the next frame slot; a late frame starts a fresh slot, no catching up.
    const auto fps = static_cast<std::uint64_t>(framesPerSecond_);
    const std::uint64_t slot =
        mulDivFloor(static_cast<std::uint64_t>(nowNanoseconds()), fps, kNanosecondsPerSecond) + 1;
    advanceTo(static_cast<std::int64_t>(mulDivFloor(slot, kNanosecondsPerSecond, fps)));
}

std::int64_t Clock::timerTickNanoseconds(std::int64_t tick) {
    return static_cast<std::int64_t>(mulDivFloor(
        static_cast<std::uint64_t>(tick), kTimerDivisor * kNanosecondsPerSecond, kTimerInputHz));
}

std::int64_t Clock::nextTimerTickNanoseconds() const {
    const std::int64_t now = nowNanoseconds();
    // Estimate from the rounded tick length, then settle on the exact first tick after now.
    std::int64_t tick = now / (kTimerDivisor * kNanosecondsPerSecond / kTimerInputHz);
    while (tick > 0 && timerTickNanoseconds(tick) > now) {
        --tick;
    }
    while (timerTickNanoseconds(tick) <= now) {
        ++tick;
    }
    return timerTickNanoseconds(tick);
}

void Clock::waitForTimerTick() {
    advanceTo(nextTimerTickNanoseconds());
}

void Clock::advanceTo(std::int64_t nanoseconds) {
    if (!isVirtual()) {
        std::this_thread::sleep_until(start_ + std::chrono::nanoseconds(nanoseconds));
        return;
    }
    if (nanoseconds > nowNanoseconds()) {
        baseNanoseconds_ = nanoseconds;
        framesSinceBase_ = 0;
        notifyListeners();
    }
}

void Clock::addListener(TimeListener* listener) {
    listeners_.push_back(listener);
}

void Clock::removeListener(TimeListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void Clock::notifyListeners() {
    const std::int64_t now = nowNanoseconds();
    // A copy: a listener may remove itself while being told.
    const std::vector<TimeListener*> listeners = listeners_;
    for (TimeListener* listener : listeners) {
        listener->timeAdvanced(now);
    }
}

}  // namespace pc
