#include "platform/machine/frame_recorder.h"

#include "platform/video/screen_decoder.h"

namespace pc {

void FrameRecorder::timeAdvanced(std::int64_t now) {
    const std::int64_t ended = now / base_.unitsPerFrame();
    if (ended <= framesWritten_) {
        return;
    }
    decodeScreenInto(card_, screen_);
    if (screen_.width == 0) {
        screen_.width = kTextWidth;
        screen_.height = kTextHeight;
        screen_.pixels.assign(std::size_t{kTextWidth} * kTextHeight, 0);
    }
    for (; framesWritten_ < ended; ++framesWritten_) {
        sink_.writeFrame(screen_);
    }
}

}  // namespace pc
