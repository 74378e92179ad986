// What the mixer has rendered, as a timeline: the song position that holds from a given output
// frame on. The mixer appends as it renders; the play status looks up the frame being heard.
// A fixed ring: only the changes of the last few seconds are kept, far more than any output
// queue holds.
#pragma once

#include "platform/sound/private/internals_guard.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/sound/private/module_player.h"

namespace pc {

class PositionHistory {
  public:
    static constexpr std::size_t kCapacity = 512;

    // Forgets everything: from `frame` on the song is at `position`.
    void reset(std::int64_t frame, SongPosition position);
    // From `frame` on (not before the last entry's frame) the song is at `position`.
    void append(std::int64_t frame, SongPosition position);
    // The position at output frame `frame`; the oldest one kept for frames before it.
    SongPosition at(std::int64_t frame) const;

  private:
    struct Entry {
        std::int64_t frame = 0;
        SongPosition position;
    };
    std::array<Entry, kCapacity> entries_{};
    std::size_t first_ = 0;
    std::size_t count_ = 0;

    const Entry& entry(std::size_t index) const { return entries_[(first_ + index) % kCapacity]; }
};

}  // namespace pc
