// libopenmpt's own rendering of a module with the sound kit's settings, straight from the
// library and read in the kit's pieces (libopenmpt's last bit depends on how a rendering is
// split into reads): what the kit must play, sample for sample.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sound/private/module_player.h"

namespace test_support {

class ReferenceMusic {
  public:
    explicit ReferenceMusic(const std::vector<std::uint8_t>& bytes);
    ~ReferenceMusic();
    void setOrder(int order);
    // The next `frames` frames (a whole number of pieces), interleaved stereo.
    std::vector<std::int16_t> render(std::size_t frames);
    // The position once `frames` frames have been heard since play began: libopenmpt's cursor
    // after the last whole piece.
    pc::SongPosition positionAfter(std::int64_t frames);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::int64_t rendered_ = 0;
};

}  // namespace test_support
