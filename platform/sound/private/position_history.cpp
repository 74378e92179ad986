#include "platform/sound/private/position_history.h"

namespace pc {

void PositionHistory::reset(std::int64_t frame, SongPosition position) {
    first_ = 0;
    count_ = 1;
    entries_[0] = {frame, position};
}

void PositionHistory::append(std::int64_t frame, SongPosition position) {
    if (count_ > 0) {
        const Entry& last = entry(count_ - 1);
        if (last.position == position) {
            return;
        }
        if (last.frame >= frame) {
            // A change at the same frame (a jump before anything was rendered) replaces it.
            entries_[(first_ + count_ - 1) % kCapacity] = {last.frame, position};
            return;
        }
    }
    if (count_ == kCapacity) {
        first_ = (first_ + 1) % kCapacity;
        --count_;
    }
    entries_[(first_ + count_) % kCapacity] = {frame, position};
    ++count_;
}

SongPosition PositionHistory::at(std::int64_t frame) const {
    if (count_ == 0) {
        return {};
    }
    // Newest first: the frame asked for is nearly always within the last few entries.
    for (std::size_t i = count_; i > 1; --i) {
        if (entry(i - 1).frame <= frame) {
            return entry(i - 1).position;
        }
    }
    return entry(0).position;
}

}  // namespace pc
