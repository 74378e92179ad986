// The built programs, run headless on the virtual clock as a user would start them, judged by
// their exit status, the frames they captured and the audio.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>

#include "platform/sound/private/sound_mixer.h"
#include "tests/support/captured_frames.h"
#include "tests/support/file_bytes.h"
#include "tests/support/png_file.h"
#include "tests/support/program_run.h"
#include "tests/support/reference_music.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_file.h"

namespace scenes {
namespace {

using test_support::frameCount;
using test_support::framePath;
using test_support::readPng;
using test_support::TempFolder;

// Runs the built `program` in the data folder, where the module is, capturing into `capture`;
// what it writes goes to the test's own output. Returns the exit status.
int runScene(const std::string& program, const std::filesystem::path& capture,
             std::map<std::string, std::string> settings) {
    settings["DEMO_CAPTURE"] = capture.string();
    const test_support::ProgramRun run = test_support::runProgram(program, settings);
    std::cout << run.out;
    std::cerr << run.err;
    return run.status;
}

constexpr int kFps = 70;
constexpr int kWidth = 320;
constexpr int kHeight = 200;
// The calibration takes the first two timer ticks, 0.11 s, from power-on. The capture's frames
// count from power-on too: those before show the text screen (black), frame 7, in which the
// calibration ended, shows the program's own first picture, from (0, 0, -2); from the first poll
// on, the program's frames are the capture's.
constexpr double kCalibrationSeconds = 2 * 65536.0 / 1193182.0;
const int kFirstFrame = static_cast<int>(kCalibrationSeconds * kFps);
constexpr std::size_t kFadeFrames = 960;  // 20 ms at 48 kHz

// The capture's frames up to the end of the one in which a program ends at `seconds`.
int framesTo(double seconds) {
    return static_cast<int>(std::ceil(seconds * kFps - 1e-9));
}

bool textScreen(const pc::Picture& picture) {
    return picture.width == 720 && picture.height == 400 &&
           std::ranges::all_of(picture.pixels, [](std::uint32_t p) { return p == 0; });
}

struct Rgb {
    double red = 0, green = 0, blue = 0;
    double brightness() const { return (red + green + blue) / 3; }
};

// The mean colour of the (2r + 1)-pixel square around (x, y).
Rgb around(const pc::Picture& picture, double x, double y, int r) {
    Rgb sum;
    int count = 0;
    for (int j = static_cast<int>(y) - r; j <= static_cast<int>(y) + r; ++j) {
        for (int i = static_cast<int>(x) - r; i <= static_cast<int>(x) + r; ++i) {
            const std::uint32_t p = picture.at(i, j);
            sum.red += (p >> 16) & 0xFF;
            sum.green += (p >> 8) & 0xFF;
            sum.blue += p & 0xFF;
            ++count;
        }
    }
    return {sum.red / count, sum.green / count, sum.blue / count};
}

struct Point {
    double x, y, z;
};

// Where the camera at `eye`, looking at the origin, shows a point: the horizontal half-angle of
// view has tangent 0.5, the vertical one 0.375 (the 4:3 screen of taller pixels).
struct ScreenPoint {
    double column, row;
};

ScreenPoint project(const Point& p, const Point& eye) {
    const double fl = std::sqrt(eye.x * eye.x + eye.y * eye.y + eye.z * eye.z);
    const Point f{-eye.x / fl, -eye.y / fl, -eye.z / fl};
    const double rl = std::sqrt(f.z * f.z + f.x * f.x);
    const Point r{f.z / rl, 0, -f.x / rl};  // up x forward
    const Point u{f.y * r.z - f.z * r.y, f.z * r.x - f.x * r.z, f.x * r.y - f.y * r.x};
    const Point v{p.x - eye.x, p.y - eye.y, p.z - eye.z};
    const double depth = v.x * f.x + v.y * f.y + v.z * f.z;
    return {kWidth / 2.0 * (1 + (v.x * r.x + v.y * r.y + v.z * r.z) / depth / 0.5),
            kHeight / 2.0 * (1 - (v.x * u.x + v.y * u.y + v.z * u.z) / depth / 0.375)};
}

double meanDifference(const pc::Picture& a, const pc::Picture& b) {
    long total = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        for (int shift = 0; shift < 24; shift += 8) {
            total += std::abs(static_cast<int>((a.pixels[i] >> shift) & 0xFF) -
                              static_cast<int>((b.pixels[i] >> shift) & 0xFF));
        }
    }
    return static_cast<double>(total) / (3.0 * a.pixels.size());
}

pc::Picture frame(const std::filesystem::path& capture, int index) {
    std::optional<pc::Picture> picture = readPng(framePath(capture, index));
    EXPECT_TRUE(picture.has_value()) << index;
    return picture.value_or(
        pc::Picture{kWidth, kHeight, std::vector<std::uint32_t>(kWidth * kHeight)});
}

// The text screen until the scene's first frame, the view from (0, 0, -2); then the path's own
// pictures, a new one once a second (frame kFirstFrame + 1 + 70n is the first after second n),
// the frames between the same picture; the text screen again in the frame the program ends in.
void expectJumpsEveryWholeSecond(const std::filesystem::path& capture, int frames) {
    for (int k = 0; k < kFirstFrame; ++k) {
        EXPECT_TRUE(textScreen(frame(capture, k))) << k;
    }
    int sceneEnd = kFirstFrame;
    while (sceneEnd < frames && !textScreen(frame(capture, sceneEnd))) {
        ++sceneEnd;
    }
    EXPECT_GE(sceneEnd, frames - 2) << "the text screen only in the frames the program ends in";
    std::vector<int> changes;
    pc::Picture previous = frame(capture, kFirstFrame);
    for (int k = kFirstFrame + 1; k < sceneEnd; ++k) {
        pc::Picture current = frame(capture, k);
        if (current.pixels != previous.pixels) {
            changes.push_back(k);
        }
        previous = std::move(current);
    }
    std::vector<int> expected{kFirstFrame + 1};
    for (int k = kFirstFrame + 1 + kFps; k < sceneEnd; k += kFps) {
        expected.push_back(k);
    }
    EXPECT_EQ(changes, expected);
}

// Seen from `eye`, looking at the origin: at t = 3, (-0.5, 0, -1.9), or the program's first view.
void expectTubesToriAndBluishHalos(const pc::Picture& first, const Point& eye) {
    // Tube 5 stands at x = 0.3, tube 7 at 0.8, the background lies between them.
    const ScreenPoint tube5 = project({0.3, 0.0, 0}, eye);
    const ScreenPoint tube7 = project({0.8, -0.1, 0}, eye);
    const ScreenPoint between = project({0.55, -0.1, 0}, eye);
    const double background = around(first, between.column, between.row, 2).brightness();
    EXPECT_GT(around(first, tube5.column, tube5.row, 2).brightness(), background + 30);
    EXPECT_GT(around(first, tube7.column, tube7.row, 2).brightness(), background + 30);
    // Torus 3, centred at (-0.6, 0.4) with radius 0.4: its ring against its hole.
    const ScreenPoint ring = project({-0.6, 0.0, 0}, eye);
    const ScreenPoint hole = project({-0.6, 0.4, 0}, eye);
    EXPECT_GT(around(first, ring.column, ring.row, 2).brightness(),
              around(first, hole.column, hole.row, 2).brightness() + 50);
    // Halo 7 at the top of tube 5: saturated blue, far less red.
    const ScreenPoint halo = project({0.3, 0.5, 0}, eye);
    const Rgb glow = around(first, halo.column, halo.row, 1);
    EXPECT_GE(glow.blue, 245);
    EXPECT_LT(glow.red, glow.blue - 40);
}

// Frame 500, seen from the eye of t = 7, (-0.5, 0, -3.1): the warm light at (0.3, 0.9, 0),
// above the view in the first seconds, now glows white-hot, unlike the bluish halos.
void expectWarmHalo(const pc::Picture& later) {
    const ScreenPoint warm = project({0.3, 0.9, 0}, {-0.5, 0, -3.1});
    ASSERT_GT(warm.row, 10);
    const Rgb core = around(later, warm.column, warm.row, 4);
    EXPECT_GE(core.red, 250);
    EXPECT_GE(core.green, 250);
    EXPECT_GE(core.blue, 250);
    const Rgb fringe = around(later, warm.column - 25, warm.row, 1);
    EXPECT_LT(fringe.blue - fringe.red, 50);
    EXPECT_GT(fringe.brightness(), around(later, 20, 190, 1).brightness());
}

TEST(Tessel0Run, ShowsTheSceneMovesEachSecondAndEndsOnEsc) {
    TempFolder capture;
    ASSERT_EQ(runScene("tessel0", capture.path(), {{"DEMO_KEYS", "esc@8"}}), 0);
    // The key is seen by the poll whose frame ends at 8 s, where the run ends.
    const int frames = frameCount(capture.path());
    EXPECT_EQ(frames, framesTo(8.0));
    ASSERT_GT(frames, 500);
    expectJumpsEveryWholeSecond(capture.path(), frames);
    expectTubesToriAndBluishHalos(frame(capture.path(), kFirstFrame), {0, 0, -2});
    expectTubesToriAndBluishHalos(frame(capture.path(), kFirstFrame + 1 + 3 * kFps),
                                  {-0.5, 0, -1.9});
    expectWarmHalo(frame(capture.path(), 500));
}

TEST(Tessel0Run, EscAtThreeSecondsEndsItAfterAbout210Frames) {
    TempFolder capture;
    ASSERT_EQ(runScene("tessel0", capture.path(), {{"DEMO_KEYS", "esc@3"}}), 0);
    EXPECT_EQ(frameCount(capture.path()), framesTo(3.0));
}

struct CardCase {
    const char* card;
    double meanDifference;  // against the 32-bit picture
};

// 24 bits shows the same bytes; 16 and 15 bits round each channel to 5 or 6 bits; 8 bits
// dithers with the 3-3-2 palette.
const CardCase kCards[] = {
    {"vbe-no32", 0.0},   {"vbe-16", 2.5},     {"vbe-555", 3.0},
    {"vbe-nolfb", 20.0}, {"vbe-empty", 20.0}, {"vga", 20.0},
};

class EveryCard : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        reference_ = new TempFolder;
        referenceStatus_ = runScene("tessel0", reference_->path(), kSettings("vbe"));
    }
    static void TearDownTestSuite() {
        delete reference_;
        reference_ = nullptr;
    }
    static std::map<std::string, std::string> kSettings(const std::string& card) {
        return {{"DEMO_KEYS", "esc@1.2"}, {"DEMO_CARD", card}};
    }

    static TempFolder* reference_;
    static int referenceStatus_;
};

TempFolder* EveryCard::reference_ = nullptr;
int EveryCard::referenceStatus_ = -1;

TEST_F(EveryCard, ShowsTheSamePictureWithinItsQuantisation) {
    ASSERT_EQ(referenceStatus_, 0);
    const int frames = frameCount(reference_->path());
    ASSERT_GT(frames, 72);
    for (const CardCase& card : kCards) {
        SCOPED_TRACE(card.card);
        TempFolder folder;
        ASSERT_EQ(runScene("tessel0", folder.path(), kSettings(card.card)), 0);
        ASSERT_EQ(frameCount(folder.path()), frames);
        for (const int k : {kFirstFrame, kFirstFrame + 1, 72}) {
            const std::optional<pc::Picture> shown = readPng(framePath(folder.path(), k));
            const std::optional<pc::Picture> expected = readPng(framePath(reference_->path(), k));
            ASSERT_TRUE(shown && expected);
            ASSERT_EQ(shown->width, kWidth);
            ASSERT_EQ(shown->height, kHeight);
            EXPECT_LE(meanDifference(*shown, *expected), card.meanDifference) << k;
        }
    }
}

TEST(Tessel0Grid, OfThreeHundredTwentyColumnsTracesEveryPixel) {
    TempFolder coarse;
    TempFolder fine;
    ASSERT_EQ(runScene("tessel0", coarse.path(), {{"DEMO_KEYS", "esc@0.2"}}), 0);
    ASSERT_EQ(runScene("tessel0", fine.path(), {{"DEMO_KEYS", "esc@0.2"}, {"DEMO_GRID", "320"}}),
              0);
    const std::optional<pc::Picture> enlarged = readPng(framePath(coarse.path(), kFirstFrame));
    const std::optional<pc::Picture> traced = readPng(framePath(fine.path(), kFirstFrame));
    ASSERT_TRUE(enlarged && traced);
    const double difference = meanDifference(*enlarged, *traced);
    EXPECT_GT(difference, 0.5) << "not the enlarged picture";
    EXPECT_LT(difference, 15.0) << "but the same scene";
}

// The mean of each 4 x 4 block: a 1280x800 picture brought down to 320x200.
pc::Picture quarterSize(const pc::Picture& large) {
    pc::Picture small{large.width / 4, large.height / 4,
                      std::vector<std::uint32_t>(large.pixels.size() / 16)};
    for (int y = 0; y < small.height; ++y) {
        for (int x = 0; x < small.width; ++x) {
            std::uint32_t pixel = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                int sum = 0;
                for (int j = 0; j < 16; ++j) {
                    sum +=
                        static_cast<int>((large.at(4 * x + j % 4, 4 * y + j / 4) >> shift) & 0xFF);
                }
                pixel |= static_cast<std::uint32_t>((sum + 8) / 16) << shift;
            }
            small.pixels[static_cast<std::size_t>(y) * small.width + x] = pixel;
        }
    }
    return small;
}

// Above the design the card's 32-bit mode of that size is set and every pixel of it traced; the
// frames are the same, byte for byte, on one thread and on several, and show the picture that
// the 320-column grid traces at 320x200.
TEST(HighResolution, TracesEveryPixelTheSameOnEveryThreadCount) {
    for (const char* program : {"tessel0", "tessel4"}) {
        SCOPED_TRACE(program);
        TempFolder designed;
        ASSERT_EQ(
            runScene(program, designed.path(),
                     {{"DEMO_KEYS", "esc@0.2"}, {"DEMO_GRID", "320"}, {"DEMO_AUDIO", "none"}}),
            0);
        std::vector<std::uint8_t> first;
        for (const char* threads : {"1", "2", "8"}) {
            SCOPED_TRACE(threads);
            TempFolder capture;
            ASSERT_EQ(runScene(program, capture.path(),
                               {{"DEMO_KEYS", "esc@0.2"},
                                {"DEMO_RESOLUTION", "1280x800"},
                                {"DEMO_THREADS", threads},
                                {"DEMO_AUDIO", "none"}}),
                      0);
            ASSERT_EQ(frameCount(capture.path()), frameCount(designed.path()));
            const int last = kFirstFrame + 5;  // the last of the scene
            const std::vector<std::uint8_t> bytes =
                test_support::readFileBytes(framePath(capture.path(), last));
            if (first.empty()) {
                first = bytes;
                const std::optional<pc::Picture> large = readPng(framePath(capture.path(), last));
                const std::optional<pc::Picture> small = readPng(framePath(designed.path(), last));
                ASSERT_TRUE(large && small);
                ASSERT_EQ(large->width, 1280);
                ASSERT_EQ(large->height, 800);
                EXPECT_LT(meanDifference(quarterSize(*large), *small), 4.0);
            }
            EXPECT_EQ(bytes, first);
        }
    }
}

TEST(HighResolution, OnACardWithoutItsModeFallsBackToTheDesignedScreen) {
    TempFolder capture;
    ASSERT_EQ(
        runScene(
            "tessel0", capture.path(),
            {{"DEMO_KEYS", "esc@0.2"}, {"DEMO_RESOLUTION", "1280x800"}, {"DEMO_CARD", "vbe-no32"}}),
        0);
    const pc::Picture shown = frame(capture.path(), kFirstFrame);
    EXPECT_EQ(shown.width, kWidth);
    EXPECT_EQ(shown.height, kHeight);
}

// libopenmpt's own rendering of the module from a song position, with the kit's settings.
std::vector<std::int16_t> referenceMusic(int order, std::size_t frames) {
    test_support::ReferenceMusic reference(test_support::readFileBytes("mordune.xm"));
    reference.setOrder(order);
    constexpr std::size_t kPiece = pc::SoundMixer::kPieceFrames;
    std::vector<std::int16_t> samples = reference.render((frames + kPiece - 1) / kPiece * kPiece);
    samples.resize(2 * frames);
    return samples;
}

double rms(const std::int16_t* samples, std::size_t count) {
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    return std::sqrt(sum / static_cast<double>(count)) / 32768.0;
}

// The end of a capture's audio: its last 10 ms below -40 dBFS, and no sample louder than the
// fade allows, which falls by 1/960 of full scale a frame to silence.
void expectQuietEnd(const std::vector<std::int16_t>& samples) {
    constexpr std::size_t kTenMilliseconds = 2 * 480;
    ASSERT_GE(samples.size(), kTenMilliseconds);
    EXPECT_LT(
        20 * std::log10(rms(samples.data() + samples.size() - kTenMilliseconds, kTenMilliseconds) +
                        1e-12),
        -40.0);
    const auto last =
        std::find_if(samples.rbegin(), samples.rend(), [](std::int16_t s) { return s != 0; });
    const auto end = static_cast<std::size_t>(samples.rend() - last);  // one past the last sound
    for (std::size_t i = 0; i < end && i < 2 * kFadeFrames; ++i) {
        const auto framesToSilence = static_cast<int>(i / 2) + 1;
        ASSERT_LE(std::abs(samples[end - 1 - i]), framesToSilence * 32768 / 960 + 1)
            << "a step at sample " << end - 1 - i << " of " << samples.size();
    }
}

TEST(Tessel4Run, EndsByItselfAfter35SecondsWithTheMusicFromSongPosition4) {
    ASSERT_TRUE(std::filesystem::exists("mordune.xm")) << "run in the data folder";
    TempFolder folder;
    ASSERT_EQ(runScene("tessel4", folder.path(), {}), 0);
    // The 35 s count from the calibration, and a second of the counter reads 1.000114 s. The
    // loop reads the time at each frame's end and ends at the first reading more than 35 s; the
    // music then fades out for 20 ms, and the capture ends with the frame that fade ends in.
    const int loopEnd = static_cast<int>(std::ceil((kCalibrationSeconds + 35.0 / 1.000114) * kFps));
    const double stop = static_cast<double>(loopEnd) / kFps;
    const int frames = frameCount(folder.path());
    EXPECT_EQ(frames, framesTo(stop + 0.02));
    EXPECT_TRUE(textScreen(frame(folder.path(), kFirstFrame - 1)));
    // Every picture once, from the first, at (0, 0, -2), to the last, the one whose reading
    // passed 35 s, which stands in the frame that reading ended.
    for (const int k : {kFirstFrame, kFirstFrame + 1, loopEnd - 2, loopEnd - 1}) {
        SCOPED_TRACE(k);
        EXPECT_FALSE(textScreen(frame(folder.path(), k)));
        EXPECT_NE(frame(folder.path(), k).pixels, frame(folder.path(), k + 1).pixels);
    }
    EXPECT_TRUE(textScreen(frame(folder.path(), loopEnd)));

    // One timeline: sample 0 at power-on, as frame 0, and as long as the frames.
    const std::vector<std::int16_t> captured =
        test_support::readWavSamples(folder.path() / "audio.wav");
    EXPECT_EQ(captured.size() / 2, static_cast<std::size_t>(frames) * 48000 / kFps);
    // The music starts where the start-up reaches it, at the end of the calibration: inside the
    // scene's first frame, silent before it; from there the module plays from song position 4
    // sample for sample until the stop, and then fades out.
    const auto start = static_cast<std::size_t>(kCalibrationSeconds * 48000);
    const auto music = static_cast<std::size_t>(stop * 48000) - start;
    ASSERT_GE(start, static_cast<std::size_t>(kFirstFrame) * 48000 / kFps);
    ASSERT_LT(start, static_cast<std::size_t>(kFirstFrame + 1) * 48000 / kFps);
    ASSERT_GE(captured.size(), 2 * (start + music + kFadeFrames));
    EXPECT_TRUE(std::all_of(captured.begin(), captured.begin() + 2 * start,
                            [](std::int16_t s) { return s == 0; }));
    std::vector<std::int16_t> expected = referenceMusic(4, music + kFadeFrames);
    for (std::size_t i = 2 * music; i < expected.size(); ++i) {
        const auto j = static_cast<int>(i / 2 - music);
        expected[i] = static_cast<std::int16_t>(expected[i] * (960 - j) / 960);
    }
    const auto heard = captured.begin() + static_cast<std::ptrdiff_t>(2 * start);
    const auto difference = std::mismatch(expected.begin(), expected.end(), heard);
    EXPECT_EQ(difference.first, expected.end())
        << "first difference at sample " << (difference.first - expected.begin()) << " of "
        << expected.size() << " from " << 2 * start;
    expectQuietEnd(captured);
}

}  // namespace
}  // namespace scenes
