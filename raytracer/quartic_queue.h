// Quartics that come one at a time, solved kQuarticLanes at a time on lanes (solveQuarticLanes):
// each is queued with a tag, and once the queue is full, or at the end, `take(tag, roots)` gets
// what solveQuartic answers for it, in the order they came.
#pragma once

#include <array>

#include "raytracer/quartic_lanes.h"

namespace raytracer {

template <typename Take>
class QuarticQueue {
  public:
    explicit QuarticQueue(Take take) : take_(take) {}

    [[gnu::always_inline]] void push(const std::array<double, 5>& quartic, int tag) {
        for (int power = 0; power < 5; ++power) {
            coefficients_[power][queued_] = quartic[power];
        }
        tags_[queued_++] = tag;
        if (queued_ == kQuarticLanes) {
            solve();
        }
    }
    [[gnu::always_inline]] void finish() {
        if (queued_ > 0) {
            solve();
        }
    }

  private:
    void solve() {
        // The free lanes repeat the first quartic.
        for (int j = queued_; j < kQuarticLanes; ++j) {
            for (auto& power : coefficients_) {
                power[j] = power[0];
            }
        }
        std::array<QuarticRoots, kQuarticLanes> answers;
        solveQuarticLanes(coefficients_, answers);
        for (int j = 0; j < queued_; ++j) {
            take_(tags_[j], answers[j]);
        }
        queued_ = 0;
    }

    Take take_;
    QuarticCoefficientLanes coefficients_;
    std::array<int, kQuarticLanes> tags_;
    int queued_ = 0;
};

}  // namespace raytracer
