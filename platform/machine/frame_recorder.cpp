/*
 * Turns clock progress into captured frames, decoding the screen once per call and repeating it
 * for each ended frame not yet written.
 */
#include "platform/machine/frame_recorder.h"

#include "platform/video/screen_decoder.h"

namespace pc {

void FrameRecorder::timeAdvanced(std::int64_t now) {
    // With 100 units per frame and 3 frames written, now = 650 gives 6, so frames 3, 4 and 5
    // follow.
    const std::int64_t ended = now / base_.unitsPerFrame();
    if (ended <= framesWritten_) {
        return;
    }
    Picture screen = decodeScreen(card_);
    if (screen.width == 0) {
        screen = Picture{kTextWidth, kTextHeight,
                         std::vector<std::uint32_t>(std::size_t{kTextWidth} * kTextHeight)};
    }
    for (; framesWritten_ < ended; ++framesWritten_) {
        sink_.writeFrame(screen);
    }
}

}  // namespace pc
