// Frames for a video encoder, without a picture file each: every capture frame enlarged by the
// window's sharp rule into a frame of the video's size (the 4:3 picture centred, black bars
// beside or above it), retimed to the video's rate, and written raw to a pipe or file the
// caller opened: width x height pixels of 4 bytes, blue, green, red, 0 (ffmpeg's "bgr0").
//
// Retiming is by exact time: video frame j shows the capture frame whose slot of platform time
// [k/captureRate, (k+1)/captureRate) contains j/videoRate. No frame is blended and none drifts,
// so the video lasts as long as the capture, within one of its own frames, and the capture's
// audio.wav goes with it unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/sharp_scaler.h"
#include "platform/machine/frame_sink.h"
#include "platform/machine/settings.h"

namespace pc {

// Where a picture of the source's size lies in a video frame, at 4:3 (the shape the modes had
// on the monitors of their time) as tall as the frame, or as wide where the frame is narrower;
// even sizes and offsets, so that 4:2:0 chroma blocks do not straddle the bars' edges. Where
// even whole factors come within 5 % of that shape and 10 % of its height (320x200 into 2160
// lines: 8 x 10, 2560x2000), the picture takes them instead: every source pixel is then whole 2x2
// chroma blocks, which keeps colour edges through a video site's 4:2:0 encoding better than the
// sharp rule's blended rows do.
struct PictureArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
PictureArea pictureArea(int frameWidth, int frameHeight, int sourceWidth, int sourceHeight);

class VideoStream final : public FrameSink {
  public:
    // The size, rate and descriptor from the settings (platform/machine/settings.h).
    explicit VideoStream(const Settings& settings);

    void writeFrame(const Picture& screen) override;

    // A write failed (the encoder stopped reading, a full disk): nothing more is written, and
    // failure() is the one line told on stderr.
    bool failed() const { return !failure_.empty(); }
    const std::string& failure() const { return failure_; }
    std::int64_t videoFrames() const { return videoFrames_; }

  private:
    bool writeAll(const std::uint8_t* bytes, std::size_t size);

    int descriptor_;
    int width_;
    int height_;
    std::int64_t videoRate_;
    std::int64_t captureRate_;
    PictureArea area_;
    int sourceWidth_ = 0;
    int sourceHeight_ = 0;
    SharpScaler scaler_;
    std::vector<std::uint32_t> frame_;
    std::int64_t captureFrames_ = 0;
    std::int64_t videoFrames_ = 0;
    std::string failure_;
};

}  // namespace pc
