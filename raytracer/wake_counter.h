// A counter that one thread sleeps on until another moves it: how the row threads hand out a
// frame and report it done. Where the standard library's atomic wait sits on the kernel's futex
// (Linux, and the browser's atomics) it is that wait; elsewhere (Windows' libstdc++ 12, whose
// atomic wait can miss a notify and sleep for good) a mutex and condition variable.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace raytracer {

#if defined(__linux__) || defined(__EMSCRIPTEN__)

class WakeCounter {
  public:
    int load() const { return value_.load(std::memory_order_acquire); }
    void reset() { value_.store(0, std::memory_order_relaxed); }
    // Adds `amount` and wakes the waiter: at once, or given `wakeAt`, only once the value gets
    // there, so that a waiter for the last of many adds sleeps through the others.
    void add(int amount, std::optional<int> wakeAt = std::nullopt) {
        const int before = value_.fetch_add(amount, std::memory_order_acq_rel);
        if (!wakeAt || before + amount == *wakeAt) {
            value_.notify_all();
        }
    }
    // Returns once the value is no longer `seen`.
    void waitWhile(int seen) const { value_.wait(seen, std::memory_order_acquire); }

  private:
    std::atomic<int> value_{0};
};

#else

class WakeCounter {
  public:
    int load() const { return value_.load(std::memory_order_acquire); }
    void reset() { value_.store(0, std::memory_order_relaxed); }
    void add(int amount, std::optional<int> wakeAt = std::nullopt) {
        int before = 0;
        {
            const std::lock_guard lock(mutex_);
            before = value_.fetch_add(amount, std::memory_order_acq_rel);
        }
        if (!wakeAt || before + amount == *wakeAt) {
            changed_.notify_all();
        }
    }
    void waitWhile(int seen) const {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return value_.load(std::memory_order_acquire) != seen; });
    }

  private:
    std::atomic<int> value_{0};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
};

#endif

}  // namespace raytracer
