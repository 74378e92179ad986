#include "platform/host/video_stream.h"

#include "platform/host/video_descriptor.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace pc {
namespace {

constexpr double kShapeTolerance = 0.05;
constexpr double kSizeTolerance = 0.1;

int evenDown(int value) {
    return value & ~1;
}

}  // namespace

PictureArea pictureArea(int frameWidth, int frameHeight, int sourceWidth, int sourceHeight) {
    PictureArea area{.width = evenDown(frameHeight * 4 / 3), .height = frameHeight};
    if (area.width > frameWidth) {
        area = {.width = frameWidth, .height = evenDown(frameWidth * 3 / 4)};
    }
    // The tallest even factor down, and across the even factor nearest the 4:3 shape's.
    const int down = evenDown(area.height / sourceHeight);
    const double shapeAcross = down * (4.0 * sourceHeight) / (3.0 * sourceWidth);
    const int across = 2 * static_cast<int>(std::lround(shapeAcross / 2));
    if (down >= 2 && across >= 2 && sourceWidth * across <= frameWidth &&
        std::fabs(across / shapeAcross - 1) <= kShapeTolerance &&
        sourceHeight * down >= area.height * (1 - kSizeTolerance)) {
        area = {.width = sourceWidth * across, .height = sourceHeight * down};
    }
    area.x = evenDown((frameWidth - area.width) / 2);
    area.y = evenDown((frameHeight - area.height) / 2);
    return area;
}

VideoStream::VideoStream(const Settings& settings)
    : descriptor_(settings.videoDescriptor),
      width_(settings.videoWidth),
      height_(settings.videoHeight),
      videoRate_(settings.videoFramesPerSecond > 0 ? settings.videoFramesPerSecond
                                                   : settings.framesPerSecond),
      captureRate_(settings.framesPerSecond),
      frame_(static_cast<std::size_t>(width_) * height_) {}

void VideoStream::writeFrame(const Picture& screen) {
    const std::int64_t slot = captureFrames_++;
    // Video frame j shows capture frame k when k <= j * captureRate / videoRate < k + 1.
    if (failed() || videoFrames_ * captureRate_ >= (slot + 1) * videoRate_) {
        return;
    }
    if (screen.width != sourceWidth_ || screen.height != sourceHeight_) {
        // Another mode: its own place, and black where the last one was.
        sourceWidth_ = screen.width;
        sourceHeight_ = screen.height;
        area_ = pictureArea(width_, height_, screen.width, screen.height);
        std::fill(frame_.begin(), frame_.end(), 0u);
    }
    scaler_.scale(screen, area_.width, area_.height,
                  &frame_[static_cast<std::size_t>(area_.y) * width_ + area_.x], width_);
    if constexpr (std::endian::native == std::endian::big) {
        for (std::uint32_t& pixel : frame_) {
            pixel = (pixel >> 24) | ((pixel >> 8) & 0xFF00u) | ((pixel << 8) & 0xFF0000u) |
                    (pixel << 24);
        }
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(frame_.data());
    for (; videoFrames_ * captureRate_ < (slot + 1) * videoRate_; ++videoFrames_) {
        if (!writeAll(bytes, frame_.size() * sizeof frame_[0])) {
            return;
        }
    }
}

bool VideoStream::writeAll(const std::uint8_t* bytes, std::size_t size) {
    const int error = writeAllTo(descriptor_, bytes, size);
    if (error != 0) {
        failure_ = "DEMO_VIDEO_FD: cannot write the video's frames: " +
                   std::generic_category().message(error) + "; the capture stops here";
        std::fprintf(stderr, "%s\n", failure_.c_str());
    }
    return error == 0;
}

}  // namespace pc
