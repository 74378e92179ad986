// The whole show, end to end: the built program with the real module and pictures, headless on
// the virtual clock, every frame captured. The captured screens must show what each phase
// draws, at the frames the module's rows give (frame n is at n / 70 seconds; the music starts
// with the show).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <vector>

#include "intro/effects.h"
#include "intro/frame_buffer.h"
#include "tests/intro/choice_screens.h"
#include "tests/intro/show_capture.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_file.h"

namespace intro {
namespace {

using namespace test;

using test_support::TempFolder;

// Draws with the intro's own primitives into a FrameBuffer of the test's own.
class Drawing {
  public:
    Drawing() { allocateFrameBuffer(); }
    ~Drawing() { freeFrameBuffer(); }
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

    std::vector<Pixel> draw(const std::function<void()>& steps) {
        std::ranges::fill(frameBuffer(), Pixel{0});
        steps();
        std::vector<Pixel> frame(frameBuffer().begin(), frameBuffer().end());
        for (Pixel& pixel : frame) {
            pixel &= kColor;
        }
        return frame;
    }
};

// The tunnel frames in order, as the program animates them from the first streaks.
class TunnelFrames {
  public:
    TunnelFrames() { buildTunnelTable(*table_, 160.0f, 100.0f); }

    std::vector<Pixel> after(int animations, Drawing& drawing) {
        for (; done_ < animations; ++done_) {
            animateStreaks(*texture_, streaks_, 1);
        }
        return drawing.draw([&] { addTunnel(*table_, *texture_); });
    }

  private:
    std::unique_ptr<TunnelTable> table_ = std::make_unique<TunnelTable>();
    std::unique_ptr<StreakTexture> texture_ = std::make_unique<StreakTexture>();
    Streaks streaks_ = makeStreaks();
    int done_ = 0;
};

// Phase 1: where a word covers the background, the word; elsewhere the background with its
// red and blue, and a green that may only have grown. Measures the swell where no word ever
// covers the background: the sum of the greens, and how many are still below 255.
struct Swell {
    std::int64_t greenSum = 0;
    int belowFull = 0;
};
Swell expectTitle(const pc::Picture& screen, const Pictures& pictures, int wordsShown) {
    Swell swell;
    EXPECT_EQ(screen.width, kScreenWidth);
    if (screen.width != kScreenWidth) {
        return swell;
    }
    constexpr int kWordTops[] = {0, 40, 120};
    int mismatches = 0;
    for (int i = 0; i < kScreenPixels; ++i) {
        const int x = i % kScreenWidth;
        const int y = i / kScreenWidth;
        std::uint8_t word = 0;
        bool everCovered = false;
        for (int w = 0; w < 3; ++w) {
            const int row = y - kWordTops[w];
            const std::uint8_t grey = row >= 0 && row < 80 ? pictures.words[w][row * 320 + x] : 0;
            everCovered |= grey != 0;
            word = grey != 0 && w < wordsShown ? grey : word;
        }
        const std::uint32_t shown = screen.pixels[i];
        const Pixel ground = pictures.background[i];
        if (word != 0) {
            mismatches += shown != word * 0x010101u;
            continue;
        }
        const std::uint32_t green = shown >> 8 & 0xFF;
        mismatches += (shown & 0xFF00FF) != (ground & 0xFF00FF) || green < (ground >> 8 & 0xFF);
        if (!everCovered) {
            swell.greenSum += green;
            swell.belowFull += green < 255;
        }
    }
    EXPECT_EQ(mismatches, 0) << "with " << wordsShown << " words";
    return swell;
}

bool textScreen(const pc::Picture& screen) {
    return screen.width == 720 && screen.height == 400 &&
           std::ranges::all_of(screen.pixels, [](std::uint32_t p) { return p == 0; });
}

// One run of the whole show, captured, for the tests below: Esc at 18 s and at 19 s.
class Show : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        run_ = new test_support::ProgramRun(test_support::runProgram(
            "varnok",
            {{"DEMO_KEYS", "1,esc@18,esc@19"}, {"DEMO_CAPTURE", folder_->path().string()}}));
    }
    static void TearDownTestSuite() {
        delete run_;
        delete folder_;
    }
    void SetUp() override {
        ASSERT_EQ(run_->status, 0) << run_->err;
        EXPECT_EQ(run_->err, "");
    }
    static TempFolder* folder_;
    static test_support::ProgramRun* run_;
};
TempFolder* Show::folder_ = nullptr;
test_support::ProgramRun* Show::run_ = nullptr;

TEST_F(Show, EveryPhaseAppearsOnItsCue) {
    const TempFolder& folder = *folder_;
    const Capture capture(folder);
    ASSERT_NEAR(capture.count(), 19 * kFramesPerSecond, 3);

    const Pictures pictures;
    Drawing drawing;
    const int row7 = cueFrame(0, 7), row9 = cueFrame(0, 9), row10 = cueFrame(0, 10);
    const int row13 = cueFrame(0, 13), position1 = cueFrame(1, 0), row20 = cueFrame(1, 20);

    // Phase 1: the background alone, then word after word, over a green that swells until it
    // is full; the green starts to grow from tick 155.
    EXPECT_TRUE(shows(capture.frame(1), pictures.background));
    EXPECT_TRUE(shows(capture.frame(row7 - 2), pictures.background));
    const Swell none = expectTitle(capture.frame(row7 + 2), pictures, 1);
    const Swell early = expectTitle(capture.frame(row9 - 3), pictures, 1);
    const Swell later = expectTitle(capture.frame(row9 + 3), pictures, 2);
    const Swell latest = expectTitle(capture.frame(row10 + 3), pictures, 3);
    EXPECT_EQ(none.greenSum, expectTitle(capture.frame(1), pictures, 0).greenSum);
    EXPECT_GT(early.greenSum, none.greenSum);
    EXPECT_GT(later.greenSum, early.greenSum);
    EXPECT_GT(latest.greenSum, later.greenSum);
    EXPECT_EQ(expectTitle(capture.frame(row13 - 3), pictures, 3).belowFull, 0);

    // Phase 2: the banner, 3 pixels further left each frame (one tick a frame), then black.
    const int bannerStart =
        capture.find(row13 - 3, [](const pc::Picture& s) { return blackAbove(s, 60); });
    ASSERT_NEAR(bannerStart, row13, 2);
    const auto bannerAt = [&](int tick) {
        return drawing.draw([&] { drawGreyImage(-3 * tick, 60, 640, 80, pictures.banner); });
    };
    // Every frame one tick on: no frame repeats the one before, none skips a tick.
    for (int tick = 0; tick < 260; ++tick) {
        EXPECT_TRUE(shows(capture.frame(bannerStart + tick), bannerAt(tick))) << "tick " << tick;
    }
    // Then 30 white frames, and the third word stands in the banner's place.
    const int whiteStart = capture.find(bannerStart, white);
    EXPECT_EQ(whiteStart, bannerStart + 260);
    const int whiteEnd = capture.find(whiteStart, [](const pc::Picture& s) { return !white(s); });
    EXPECT_EQ(whiteEnd - whiteStart, 30);
    const std::vector<Pixel> thirdWord =
        drawing.draw([&] { drawGreyImage(0, 60, 320, 80, pictures.words[2]); });
    EXPECT_TRUE(shows(capture.frame(whiteEnd), thirdWord));
    EXPECT_TRUE(shows(capture.frame(position1 - 3), thirdWord));

    // Phase 3: the tunnel, from the first animation of the first streaks on.
    const int tunnelStart =
        capture.find(position1 - 3, [](const pc::Picture& s) { return !blackAbove(s, 60); });
    ASSERT_NEAR(tunnelStart, position1, 2);
    TunnelFrames tunnel;
    EXPECT_TRUE(shows(capture.frame(tunnelStart), tunnel.after(1, drawing)));
    EXPECT_TRUE(shows(capture.frame(tunnelStart + 100), tunnel.after(101, drawing)));

    // Phase 4: the full grey picture over the last tunnel frame, until the first Esc.
    const auto greyOver = [&](const std::vector<Pixel>& last) {
        return drawing.draw([&] {
            std::ranges::copy(last, frameBuffer().begin());
            drawGreyImage(0, 0, 320, 200, pictures.fullGrey);
        });
    };
    const int tunnelEnd = capture.find(tunnelStart + 100, [&](const pc::Picture& s) {
        for (int i = 0; i < kScreenPixels; ++i) {
            if (const Pixel g = pictures.fullGrey[i]; g != 0 && s.pixels[i] != g * 0x010101u) {
                return false;
            }
        }
        return true;
    });
    ASSERT_NEAR(tunnelEnd, row20, 2);
    const std::vector<Pixel> greyFrame = greyOver(tunnel.after(tunnelEnd - tunnelStart, drawing));
    EXPECT_TRUE(shows(capture.frame(tunnelEnd), greyFrame));
    EXPECT_TRUE(shows(capture.frame(18 * kFramesPerSecond - 2), greyFrame));

    // Phase 5: the final picture, until the second Esc.
    const int finalStart = capture.find(
        tunnelEnd, [&](const pc::Picture& s) { return shows(s, pictures.finalPicture); });
    EXPECT_NEAR(finalStart, 18 * kFramesPerSecond, 2);
    // It stays until the frame of the second Esc; the text screen follows while the music fades.
    const int textStart = capture.find(finalStart, textScreen);
    EXPECT_NEAR(textStart, 19 * kFramesPerSecond, 2);
    EXPECT_TRUE(shows(capture.frame(textStart - 1), pictures.finalPicture));
    EXPECT_GE(textStart, capture.count() - 3);
    EXPECT_TRUE(textScreen(capture.frame(capture.count() - 1)));
}

// The green swell of the first phase, frame by frame: frame k is drawn at tick k, and each
// frame adds (ticks - 140) / 14 to the background from tick 155 on, so the green a pixel shows
// is exactly the sum of the steps of the frames before (until it is full).
TEST_F(Show, TheGreenSwellsByOneTickEveryFrame) {
    const Capture capture(*folder_);
    const Pictures pictures;
    // The darkest green the words never cover.
    int pixel = -1;
    for (int i = 0; i < kScreenPixels; ++i) {
        bool covered = false;
        for (int w = 0; w < 3; ++w) {
            const int row = i / kScreenWidth - std::array{0, 40, 120}[w];
            covered |= row >= 0 && row < 80 && pictures.words[w][row * 320 + i % 320] != 0;
        }
        if (!covered && (pixel < 0 || (pictures.background[i] >> 8 & 0xFF) <
                                          (pictures.background[pixel] >> 8 & 0xFF))) {
            pixel = i;
        }
    }
    ASSERT_GE(pixel, 0);
    const int titleEnd = cueFrame(0, 13) - 1;
    int green = static_cast<int>(pictures.background[pixel] >> 8 & 0xFF);
    int growing = 0;
    for (int k = 0; k < titleEnd; ++k) {
        const auto shown = static_cast<int>(capture.frame(k).pixels[pixel] >> 8 & 0xFF);
        ASSERT_EQ(shown, green) << "frame " << k;
        const int step = k > 140 ? (k - 140) / 14 : 0;
        growing += green < 255 && step > 0;
        green = std::min(255, green + step);
    }
    EXPECT_GT(growing, 50);
}

// Keys other than Esc are read and ignored in the title phase: a run with keys at several
// moments shows the same pictures, each in its own frame, as the run without them.
TEST_F(Show, KeysReadInTheTitlePhaseCostItNoFrame) {
    const TempFolder folder;
    const test_support::ProgramRun run =
        test_support::runProgram("varnok", {{"DEMO_KEYS", "1,x@2.3,y@2.8,z@3.2"},
                                            {"DEMO_QUIT_AFTER", "3.5"},
                                            {"DEMO_CAPTURE", folder.path().string()}});
    ASSERT_EQ(run.status, 0) << run.err;
    const Capture keyed(folder);
    const Capture plain(*folder_);
    const int titleEnd = std::min(cueFrame(0, 13), static_cast<int>(3.5 * kFramesPerSecond));
    ASSERT_GT(titleEnd, 3 * kFramesPerSecond + 2);
    for (int k = 0; k < titleEnd; ++k) {
        ASSERT_EQ(keyed.frame(k).pixels, plain.frame(k).pixels) << "frame " << k;
    }
}

// Each cue against its row's time in the module: the first frame showing it starts 0 to 15 ms
// after the row (the program sees the row at its first 70 Hz look after it).
TEST_F(Show, EveryCueIsShownWithinFifteenMillisecondsOfItsRow) {
    const Capture capture(*folder_);
    for (const CueShown& cue : cuesShown(capture, Pictures())) {
        ASSERT_GE(cue.frame, 0) << cue.name;
        const double row = rowSeconds(cue.position, cue.row);
        const double offsetMs = (cue.frame / static_cast<double>(kFramesPerSecond) - row) * 1000;
        std::cout << cue.name << ": row " << cue.position << "." << cue.row << " at " << row
                  << " s, frame " << cue.frame << ", " << offsetMs << " ms\n";
        EXPECT_GE(offsetMs, 0.0) << cue.name;
        EXPECT_LE(offsetMs, 15.0) << cue.name;
    }
}

// After the last Esc the music fades out: the last 10 ms of audio.wav below -40 dBFS, and no
// sample louder than the 20 ms fade allows, which falls by 1/960 of full scale a frame.
TEST_F(Show, AfterTheLastEscTheMusicFadesOut) {
    const std::vector<std::int16_t> samples =
        test_support::readWavSamples(folder_->path() / "audio.wav");
    constexpr std::size_t kTenMilliseconds = 2 * 480;
    ASSERT_GE(samples.size(), kTenMilliseconds);
    double sum = 0;
    for (std::size_t i = samples.size() - kTenMilliseconds; i < samples.size(); ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    EXPECT_LT(20 * std::log10(std::sqrt(sum / kTenMilliseconds) / 32768 + 1e-12), -40.0);
    const auto last =
        std::find_if(samples.rbegin(), samples.rend(), [](std::int16_t s) { return s != 0; });
    const auto end = static_cast<std::size_t>(samples.rend() - last);
    ASSERT_GT(end, 2u * 48000) << "the music played";
    for (std::size_t i = 0; i < 2 * 960; ++i) {
        const auto framesToSilence = static_cast<int>(i / 2) + 1;
        ASSERT_LE(std::abs(samples[end - 1 - i]), framesToSilence * 32768 / 960 + 1)
            << "a step at sample " << end - 1 - i;
    }
}

// ---- The other menu choices --------------------------------------------------------------

class ChoiceTest : public testing::TestWithParam<test::ChoiceScreen> {};

// Phase 1 with its words and swell, the banner until an Esc, which skips the tunnel (the song
// is still at position 0), the full grey picture over the banner until an Esc, the final
// picture until an Esc.
TEST_P(ChoiceTest, ShowsTheSameScreensAsTheTrueColorMode) {
    const test::ChoiceScreen& c = GetParam();
    const auto capture = [](int choice, const TempFolder& folder) {
        return test_support::runProgram(
            "varnok", {{"DEMO_KEYS", std::to_string(choice) + ",esc@5,esc@5.4,esc@5.8"},
                       {"DEMO_CAPTURE", folder.path().string()}});
    };
    const TempFolder reference, shown;
    auto referenceRun = std::async(std::launch::async, capture, 1, std::cref(reference));
    const test_support::ProgramRun run = capture(c.choice, shown);
    ASSERT_EQ(referenceRun.get().status, 0);
    ASSERT_EQ(run.status, 0) << run.err;
    const Capture expected(reference), actual(shown);
    ASSERT_EQ(actual.count(), expected.count());
    ASSERT_GT(actual.count(), 5 * kFramesPerSecond);

    for (int n = 1; n < actual.count(); n += n < 5 * kFramesPerSecond ? 9 : 1) {
        const pc::Picture reference = expected.frame(n);
        if (textScreen(reference)) {
            ASSERT_TRUE(textScreen(actual.frame(n))) << "frame " << n;  // the end, in text mode
            continue;
        }
        ASSERT_EQ(test::firstMismatch(actual.frame(n), reference.pixels, c), "") << "frame " << n;
    }
}

// Choice 1 is the screen the others are compared with.
INSTANTIATE_TEST_SUITE_P(Menu, ChoiceTest,
                         testing::ValuesIn(std::span(test::kChoiceScreens).subspan(1)),
                         test::choiceName);

}  // namespace
}  // namespace intro
