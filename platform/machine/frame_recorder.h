// The capture's timeline: frame k is the screen as it stands when platform time leaves
// [k/fps, (k+1)/fps), counted from power-on, the interval of audio samples it goes with. Where
// the program reaches no frame boundary for a while (the clock's calibration, loading), the
// screen is written again for every frame that passes, so frames and audio never drift apart;
// text mode, whose characters are not drawn, is black.
#pragma once

#include <cstdint>

#include "platform/machine/clock.h"
#include "platform/machine/frame_sink.h"
#include "platform/video/picture.h"

namespace pc {

class VideoCard;

class FrameRecorder final : public TimeListener {
  public:
    // The text screen: 80 x 25 characters of 9 x 16 dots.
    static constexpr int kTextWidth = 720;
    static constexpr int kTextHeight = 400;

    FrameRecorder(FrameSink& sink, const VideoCard& card, const TimeBase& base)
        : sink_(sink), card_(card), base_(base) {}

    // Writes the frames that have ended by `now`.
    void timeAdvanced(std::int64_t now) override;
    std::int64_t framesWritten() const { return framesWritten_; }

  private:
    FrameSink& sink_;
    const VideoCard& card_;
    const TimeBase& base_;
    std::int64_t framesWritten_ = 0;
    Picture screen_;  // kept from frame to frame, so that a frame allocates nothing
};

}  // namespace pc
