// The frames an encoder is given: which capture frame each video frame shows at another rate,
// where the picture lies in the frame and how it is enlarged, the settings that ask for it, and
// an encoder that stops reading.
#include "platform/host/video_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/video_descriptor.h"
#include "tests/support/noise_picture.h"
#include "tests/support/temp_folder.h"

namespace pc {
namespace {

// A stream into a file, read back as frames of 0x00RRGGBB pixels.
class StreamFile {
  public:
    StreamFile(int width, int height) : width_(width), height_(height) {
        descriptor_ = open(folder_.file("video.raw").c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    }
    ~StreamFile() { close(descriptor_); }
    StreamFile(const StreamFile&) = delete;
    StreamFile& operator=(const StreamFile&) = delete;

    Settings settings(int captureRate, int videoRate) const {
        Settings settings;
        settings.framesPerSecond = captureRate;
        settings.videoDescriptor = descriptor_;
        settings.videoWidth = width_;
        settings.videoHeight = height_;
        settings.videoFramesPerSecond = videoRate;
        return settings;
    }
    int descriptor() const { return descriptor_; }

    std::vector<std::vector<std::uint32_t>> frames() const {
        const std::size_t pixels = static_cast<std::size_t>(width_) * height_;
        const off_t size = lseek(descriptor_, 0, SEEK_END);
        std::vector<std::vector<std::uint32_t>> frames(
            static_cast<std::size_t>(size) / (pixels * 4), std::vector<std::uint32_t>(pixels));
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(pread(descriptor_, frames[i].data(), pixels * 4,
                            static_cast<off_t>(i * pixels * 4)),
                      static_cast<ssize_t>(pixels * 4));
        }
        return frames;
    }

  private:
    test_support::TempFolder folder_;
    int width_;
    int height_;
    int descriptor_ = -1;
};

Picture solid(int width, int height, std::uint32_t color) {
    return {width, height,
            std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, color)};
}

// Video frame j shows the capture frame whose slot contains j / videoRate s; the video has as
// many frames as start before the capture's end.
TEST(VideoStream, EachFrameShowsTheCaptureFrameOfItsMoment) {
    struct Case {
        int captureRate, videoRate, captureFrames;
    };
    for (const Case c :
         {Case{70, 60, 71}, Case{70, 50, 71}, Case{70, 70, 9}, Case{50, 70, 11}, Case{70, 60, 1}}) {
        SCOPED_TRACE(std::to_string(c.captureRate) + " -> " + std::to_string(c.videoRate));
        StreamFile file(16, 12);
        VideoStream stream(file.settings(c.captureRate, c.videoRate));
        for (int k = 0; k < c.captureFrames; ++k) {
            stream.writeFrame(solid(4, 3, 0x010000u * static_cast<std::uint32_t>(k + 1)));
        }
        const auto frames = file.frames();
        const int expected = (c.captureFrames * c.videoRate + c.captureRate - 1) / c.captureRate;
        ASSERT_EQ(static_cast<int>(frames.size()), expected);
        EXPECT_EQ(stream.videoFrames(), expected);
        for (int j = 0; j < expected; ++j) {
            const auto shown = static_cast<std::uint32_t>(j * c.captureRate / c.videoRate + 1);
            EXPECT_EQ(frames[j][0], 0x010000u * shown) << "video frame " << j;
        }
    }
}

// The 4:3 picture fills the frame's height (or its width, in a frame narrower than 4:3), centred
// on even pixels, enlarged as the window enlarges it, with black around it; where even whole
// factors come near 4:3 and near that size it takes those.
TEST(VideoStream, PictureIsCentredAtFourByThreeWithBlackBars) {
    struct Case {
        int width, height;
        PictureArea area;
        int sourceWidth, sourceHeight;
    };
    for (const Case c : {Case{1920, 1080, {240, 0, 1440, 1080}, 320, 200},
                         Case{3840, 2160, {640, 80, 2560, 2000}, 320, 200},
                         Case{3840, 2160, {480, 0, 2880, 2160}, 640, 400},
                         Case{1600, 1200, {0, 0, 1600, 1200}, 320, 200},
                         Case{2560, 1440, {320, 0, 1920, 1440}, 640, 480},
                         Case{960, 720, {0, 0, 960, 720}, 720, 400},
                         Case{1280, 1024, {0, 32, 1280, 960}, 640, 480},
                         Case{2560, 1440, {320, 0, 1920, 1440}, 1920, 1200},
                         Case{50, 30, {4, 0, 40, 30}, 320, 200}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const PictureArea area = pictureArea(c.width, c.height, c.sourceWidth, c.sourceHeight);
        EXPECT_EQ(area.x, c.area.x);
        EXPECT_EQ(area.y, c.area.y);
        EXPECT_EQ(area.width, c.area.width);
        EXPECT_EQ(area.height, c.area.height);

        StreamFile file(c.width, c.height);
        VideoStream stream(file.settings(70, 0));
        const Picture picture = test_support::noisePicture(c.sourceWidth, c.sourceHeight, 99);
        stream.writeFrame(picture);
        const auto frames = file.frames();
        ASSERT_EQ(frames.size(), 1u);
        std::vector<std::uint32_t> scaled(static_cast<std::size_t>(area.width) * area.height);
        SharpScaler().scale(picture, area.width, area.height, scaled.data(), area.width);
        int wrong = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const bool inside = x >= area.x && x < area.x + area.width && y >= area.y &&
                                    y < area.y + area.height;
                const std::uint32_t expected =
                    inside ? scaled[static_cast<std::size_t>(y - area.y) * area.width + x - area.x]
                           : 0u;
                wrong += frames[0][static_cast<std::size_t>(y) * c.width + x] != expected;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// A mode of another size takes its own place, and the last one's leaves no trace in the bars.
TEST(VideoStream, ModeChangeLeavesNoTraceOfTheLastPicture) {
    StreamFile file(384, 216);
    VideoStream stream(file.settings(70, 0));
    stream.writeFrame(solid(64, 40, 0xFFFFFF));
    stream.writeFrame(solid(32, 20, 0x00FF00));
    const auto frames = file.frames();
    ASSERT_EQ(frames.size(), 2u);
    const PictureArea area = pictureArea(384, 216, 32, 20);
    ASSERT_LT(area.width, pictureArea(384, 216, 64, 40).width);
    int wrong = 0;
    for (int y = 0; y < 216; ++y) {
        for (int x = 0; x < 384; ++x) {
            const bool inside =
                x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
            wrong += frames[1][static_cast<std::size_t>(y) * 384 + x] != (inside ? 0x00FF00u : 0u);
        }
    }
    EXPECT_EQ(wrong, 0);
}

// A reader that went away ends the stream with one line, not the program with SIGPIPE.
TEST(VideoStream, EncoderThatStopsReadingFailsTheStream) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    Settings settings;
    settings.videoDescriptor = ends[1];
    settings.videoWidth = 64;
    settings.videoHeight = 48;
    settings.videoFramesPerSecond = 60;
    VideoStream stream(settings);
    testing::internal::CaptureStderr();
    stream.writeFrame(solid(320, 200, 0xFFFFFF));
    stream.writeFrame(solid(320, 200, 0xFFFFFF));
    const std::string told = testing::internal::GetCapturedStderr();
    close(ends[1]);
    EXPECT_TRUE(stream.failed());
    EXPECT_EQ(told, stream.failure() + "\n");
    EXPECT_NE(stream.failure().find("Broken pipe"), std::string::npos) << stream.failure();
}

// A descriptor is only one opened for writing a stream; one that is, is not inherited further.
TEST(VideoStream, DescriptorMustBeOpenForWritingAStream) {
    StreamFile file(16, 16);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const int device = open("/dev/null", O_WRONLY);
    struct Case {
        int descriptor;
        std::string problem;
    };
    const Case cases[] = {
        {file.descriptor(), ""},
        {ends[1], ""},
        {ends[0], "is not open for writing"},
        {device, "is not a pipe, FIFO or file"},
        {999, "is not open"},
    };
    for (const Case& c : cases) {
        const std::string problem = unusableVideoDescriptor(c.descriptor);
        EXPECT_EQ(problem, c.problem.empty() ? ""
                                             : "DEMO_VIDEO_FD: descriptor " +
                                                   std::to_string(c.descriptor) + " " + c.problem);
        if (c.problem.empty()) {
            EXPECT_NE(fcntl(c.descriptor, F_GETFD) & FD_CLOEXEC, 0);
        }
    }
    close(ends[0]);
    close(ends[1]);
    close(device);
}

}  // namespace
}  // namespace pc
