// The built programs, run headless on the virtual clock as a user would start them, judged by
// their exit status, the frames they captured and the audio.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>

#include "captured_frames.h"
#include "file_bytes.h"
#include "platform/sound/private/sound_mixer.h"
#include "png_file.h"
#include "program_run.h"
#include "reference_music.h"
#include "temp_folder.h"
#include "wav_file.h"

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
// The calibration takes the first two timer ticks, 0.11 s; frames are counted after it.
constexpr double kCalibrationSeconds = 2 * 65536.0 / 1193182.0;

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

// Frame 1 is the first on the camera path; frame 70n + 1 the first after second n. The frames
// between are the same picture.
void expectJumpsEveryWholeSecond(const std::filesystem::path& capture, int frames) {
    std::vector<int> changes;
    pc::Picture previous = frame(capture, 0);
    for (int k = 1; k < frames; ++k) {
        pc::Picture current = frame(capture, k);
        if (current.pixels != previous.pixels) {
            changes.push_back(k);
        }
        previous = std::move(current);
    }
    std::vector<int> expected = {1};
    for (int k = 71; k < frames; k += kFps) {
        expected.push_back(k);
    }
    EXPECT_EQ(changes, expected);
}

// The first frame, from (0, 0, -2).
void expectTubesToriAndBluishHalos(const pc::Picture& first) {
    const Point eye{0, 0, -2};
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
    // The key is seen by the first poll at or after 8 s.
    const int frames = frameCount(capture.path());
    EXPECT_EQ(frames, static_cast<int>(std::ceil((8.0 - kCalibrationSeconds) * kFps)));
    ASSERT_GT(frames, 500);
    expectJumpsEveryWholeSecond(capture.path(), frames);
    expectTubesToriAndBluishHalos(frame(capture.path(), 0));
    expectWarmHalo(frame(capture.path(), 500));
}

TEST(Tessel0Run, EscAtThreeSecondsEndsItAfterAbout210Frames) {
    TempFolder capture;
    ASSERT_EQ(runScene("tessel0", capture.path(), {{"DEMO_KEYS", "esc@3"}}), 0);
    EXPECT_EQ(frameCount(capture.path()),
              static_cast<int>(std::ceil((3.0 - kCalibrationSeconds) * kFps)));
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
        for (const int k : {0, 1, 72}) {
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
    ASSERT_EQ(runScene("tessel0", coarse.path(), {{"DEMO_KEYS", "esc"}}), 0);
    ASSERT_EQ(runScene("tessel0", fine.path(), {{"DEMO_KEYS", "esc"}, {"DEMO_GRID", "320"}}), 0);
    const std::optional<pc::Picture> enlarged = readPng(framePath(coarse.path(), 0));
    const std::optional<pc::Picture> traced = readPng(framePath(fine.path(), 0));
    ASSERT_TRUE(enlarged && traced);
    const double difference = meanDifference(*enlarged, *traced);
    EXPECT_GT(difference, 0.5) << "not the enlarged picture";
    EXPECT_LT(difference, 15.0) << "but the same scene";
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

std::size_t firstSound(const std::vector<std::int16_t>& samples) {
    return std::find_if(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; }) -
           samples.begin();
}

TEST(Tessel4Run, EndsByItselfAfter35SecondsWithTheMusicFromSongPosition4) {
    ASSERT_TRUE(std::filesystem::exists("mordune.xm")) << "run in the data folder";
    TempFolder folder;
    ASSERT_EQ(runScene("tessel4", folder.path(), {}), 0);
    // The 35 s count from the calibration, and a second of the counter reads 1.000114 s. The
    // loop ends after the first frame reading more than 35 s: that frame is on the screen, but
    // no poll follows to capture it.
    const double seconds = 35.0 / 1.000114;
    EXPECT_EQ(frameCount(folder.path()), static_cast<int>(std::ceil(seconds * kFps)));

    const std::vector<std::int16_t> captured =
        test_support::readWavSamples(folder.path() / "audio.wav");
    EXPECT_NEAR(captured.size() / 2 / 48000.0, kCalibrationSeconds + seconds, 0.02);
    const std::vector<std::int16_t> expected = referenceMusic(4, captured.size() / 2);
    ASSERT_LT(firstSound(captured), captured.size()) << "not silent";
    ASSERT_GE(firstSound(captured), firstSound(expected));
    // The music starts when the start-up reaches it, just after the calibration; before it the
    // capture is silent, after it the module plays from song position 4 sample for sample.
    const std::size_t start = firstSound(captured) - firstSound(expected);
    EXPECT_EQ(start % 2, 0u);
    EXPECT_NEAR(start / 2 / 48000.0, kCalibrationSeconds, 0.01);
    const auto difference = std::mismatch(captured.begin() + static_cast<std::ptrdiff_t>(start),
                                          captured.end(), expected.begin());
    EXPECT_EQ(difference.first, captured.end())
        << "first difference at sample " << (difference.first - captured.begin()) << " of "
        << captured.size() << ", music from " << start;
}

}  // namespace
}  // namespace scenes
