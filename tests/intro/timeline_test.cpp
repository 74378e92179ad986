// The timeline as a state machine, driven by a scripted song, tick source and keyboard in place
// of the sound kit and the console, over pictures made for the purpose: every phase's frames can
// be told apart by a few pixels.
#include "intro/timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "intro/frame_buffer.h"
#include "intro/video.h"
#include "tests/support/case_name.h"
#include "tests/support/temp_folder.h"

namespace intro {
namespace {

constexpr std::uint8_t kEsc = 27;

// The test pictures. Background: (10, 20, 30), with green 250 in column 300 and 100 in column
// 301. Words: grey 100, 110 and 120 in columns 0-9, 10-19 and 20-29. Banner: grey 1 + column / 4
// (160 in its last column). Full grey picture: 77, 5, 150 repeating across, so that no smooth
// tunnel frame resembles it, except a transparent column 319. Final picture: (200, 100, 50).
constexpr Pixel kBackground = 0x0A141E;
constexpr Pixel kFinal = 0xC86432;
constexpr int kBannerLastColumn = 160;

std::vector<unsigned char> rawPicture(int width, int height, auto colorAt) {
    const std::size_t count = static_cast<std::size_t>(width * height);
    std::vector<unsigned char> file(3 * count);
    for (std::size_t i = 0; i < count; ++i) {
        const Pixel color = colorAt(static_cast<int>(i % width));
        file[i] = static_cast<unsigned char>(color >> 16);
        file[count + i] = static_cast<unsigned char>(color >> 8);
        file[2 * count + i] = static_cast<unsigned char>(color);
    }
    return file;
}

// Values below C0h are literal bytes to the decoder, so no runs are needed.
std::vector<unsigned char> pcxPicture(int width, int height, auto greyAt) {
    std::vector<unsigned char> file(128, 0);
    for (int i = 0; i < width * height; ++i) {
        file.push_back(static_cast<unsigned char>(greyAt(i % width)));
    }
    return file;
}

enum class Phase { title, banner, white, tunnel, greyPicture, finalPicture };

const char* phaseName(Phase phase) {
    static const char* const names[] = {"title", "banner", "white", "tunnel", "grey", "final"};
    return names[static_cast<int>(phase)];
}

struct Shown {
    Phase phase;
    std::uint32_t tick;
    int polls;  // keyboard polls made before the frame was presented
    std::vector<Pixel> column319;
    std::vector<Pixel> row10;
    std::vector<Pixel> row60;
    std::vector<Pixel> row150;
};

Phase classify(std::span<const Pixel> frame) {
    const auto at = [&](int x, int y) { return frame[y * kScreenWidth + x]; };
    if (at(0, 0) == kFinal) {
        return Phase::finalPicture;
    }
    if (at(0, 0) == 77 * 0x010101u && at(1, 0) == 5 * 0x010101u && at(2, 0) == 150 * 0x010101u) {
        return Phase::greyPicture;
    }
    if (std::ranges::all_of(frame, [](Pixel p) { return p == 0xFFFFFFFF; })) {
        return Phase::white;
    }
    if ((at(319, 199) & 0xFF00FF) == (kBackground & 0xFF00FF)) {
        return Phase::title;
    }
    // The banner phase draws only rows 60 to 139; the tunnel fills the screen.
    const bool topDrawn =
        std::ranges::any_of(frame.first(60 * kScreenWidth), [](Pixel p) { return p != 0; });
    return topDrawn ? Phase::tunnel : Phase::banner;
}

struct Song {
    std::vector<int> patternRows;  // rows of each song position, in order
    int framesPerRow = 6;
    int firstRow = 0;  // where in the song frame 0 lies
};

class TimelineTest : public testing::Test {
  protected:
    void SetUp() override {
        folder_.write("dunmar.raw", rawPicture(320, 200, [](int x) {
                          return x == 300 ? 0x0AFA1Eu : x == 301 ? 0x0A641Eu : kBackground;
                      }));
        folder_.write("trippage.raw", rawPicture(320, 200, [](int) { return kFinal; }));
        const auto word = [](int first, int grey) {
            return pcxPicture(320, 80,
                              [=](int x) { return x >= first && x < first + 10 ? grey : 0; });
        };
        folder_.write("they.pcx", word(0, 100));
        folder_.write("are.pcx", word(10, 110));
        folder_.write("coming.pcx", word(20, 120));
        folder_.write("brel.pcx", pcxPicture(640, 80, [](int x) { return 1 + x / 4; }));
        folder_.write("oskit.pcx", pcxPicture(320, 200, [](int x) {
                          constexpr int kGreys[] = {77, 5, 150};
                          return x == 319 ? 0 : kGreys[x % 3];
                      }));
        allocateFrameBuffer();
        current = this;
        presentFrame = [] { current->record(); };
    }

    void TearDown() override {
        freeFrameBuffer();
        current = nullptr;
    }

    // Plays the song: one poll of the keyboard is one frame, and one tick passes per frame
    // unless `ticks` gives the tick count for a frame. Keys are given by the poll they wait at.
    void run(const Song& song, std::map<int, std::uint8_t> keys,
             std::map<int, std::uint32_t> ticks = {}) {
        const auto songAt = [song](int frame) -> std::pair<std::uint32_t, std::uint32_t> {
            int row = song.firstRow + frame / song.framesPerRow;
            for (std::size_t position = 0; position < song.patternRows.size(); ++position) {
                if (row < song.patternRows[position]) {
                    return {static_cast<std::uint32_t>(position), static_cast<std::uint32_t>(row)};
                }
                row -= song.patternRows[position];
            }
            return {static_cast<std::uint32_t>(song.patternRows.size()), 0};
        };
        const TimelineInputs inputs{
            .musicPosition = [&] { return songAt(frame_).first; },
            .musicRow = [&] { return songAt(frame_).second; },
            .keyWaiting =
                [&] {
                    pendingKey_.reset();
                    if (const auto key = keys.find(frame_); key != keys.end()) {
                        pendingKey_ = key->second;
                    }
                    ++frame_;
                    if (const auto tick = ticks.find(frame_); tick != ticks.end()) {
                        tickCount.store(tick->second);
                    } else {
                        onTick();
                    }
                    EXPECT_LT(frame_, 5000) << "the timeline does not end";
                    if (frame_ >= 5000) {
                        pendingKey_ = kEsc;  // end it anyway
                    }
                    return pendingKey_.has_value();
                },
            .readKey =
                [&] {
                    EXPECT_TRUE(pendingKey_.has_value()) << "key read while none was waiting";
                    return pendingKey_.value_or(0);
                }};
        runTimeline(inputs);
    }

    // The phases shown, as runs of (phase, frames).
    std::vector<std::pair<Phase, int>> phaseRuns() const {
        std::vector<std::pair<Phase, int>> runs;
        for (const Shown& shown : shown_) {
            if (runs.empty() || runs.back().first != shown.phase) {
                runs.push_back({shown.phase, 0});
            }
            ++runs.back().second;
        }
        return runs;
    }

    static std::string describe(const std::vector<std::pair<Phase, int>>& runs) {
        std::string text;
        for (const auto& [phase, frames] : runs) {
            text += std::string(phaseName(phase)) + " x" + std::to_string(frames) + " ";
        }
        return text;
    }

    std::vector<Shown> shown_;

  private:
    void record() {
        const std::span<const Pixel> frame = frameBuffer();
        const auto row = [&](int y) {
            const auto start = frame.begin() + y * kScreenWidth;
            return std::vector<Pixel>(start, start + kScreenWidth);
        };
        Shown shown{classify(frame), tickCount.load(), frame_, {}, row(10), row(60), row(150)};
        for (int y = 0; y < kScreenHeight; ++y) {
            shown.column319.push_back(frame[y * kScreenWidth + 319]);
        }
        shown_.push_back(std::move(shown));
    }

    static inline TimelineTest* current = nullptr;
    test_support::TempFolder folder_;
    test_support::CurrentFolder here_{folder_.path()};
    int frame_ = 0;
    std::optional<std::uint8_t> pendingKey_;
};

// ---- The state table ---------------------------------------------------------------------

struct StateCase {
    const char* name;
    Song song;
    std::map<int, std::uint8_t> keys;
    std::vector<std::pair<Phase, int>> runs;
};
void PrintTo(const StateCase& c, std::ostream* os) {
    *os << c.name;
}

class TimelineStatesTest : public TimelineTest, public testing::WithParamInterface<StateCase> {};

TEST_P(TimelineStatesTest, PhasesFollowTheSongAndEsc) {
    const StateCase& c = GetParam();
    run(c.song, c.keys);
    EXPECT_EQ(describe(phaseRuns()), describe(c.runs));
}

using enum Phase;
// Six frames a row. Phase 1 lasts to row 13 (78 frames); phase 2 to the end of position 0 (306
// frames, of which ticks 260 to 289 are white); phase 3 to row 20 of position 1 (120 frames).
INSTANTIATE_TEST_SUITE_P(
    Songs, TimelineStatesTest,
    testing::Values(StateCase{"WholeSong",
                              {{64, 64, 64}},
                              {{510, 'a'}, {520, kEsc}, {525, ' '}, {530, kEsc}},
                              {{title, 78},
                               {banner, 260},
                               {white, 30},
                               {banner, 16},
                               {tunnel, 120},
                               {greyPicture, 17},
                               {finalPicture, 10}}},
                    StateCase{"OtherKeysAreIgnored",
                              {{64, 64, 64}},
                              {{10, 'x'}, {100, '1'}, {400, 13}, {510, kEsc}, {511, kEsc}},
                              {{title, 78},
                               {banner, 260},
                               {white, 30},
                               {banner, 16},
                               {tunnel, 120},
                               {greyPicture, 7},
                               {finalPicture, 1}}},
                    StateCase{"EscInTitleSkipsToTheGreyPicture",
                              {{64, 64, 64}},
                              {{20, kEsc}, {30, kEsc}, {35, kEsc}},
                              {{title, 21}, {greyPicture, 10}, {finalPicture, 5}}},
                    StateCase{"EscInBannerSkipsTheTunnelAtPositionZero",
                              {{64, 64, 64}},
                              {{100, kEsc}, {110, kEsc}, {111, kEsc}},
                              {{title, 78}, {banner, 23}, {greyPicture, 10}, {finalPicture, 1}}},
                    StateCase{"EscInTunnelEndsIt",
                              {{64, 64, 64}},
                              {{400, kEsc}, {410, kEsc}, {411, kEsc}},
                              {{title, 78},
                               {banner, 260},
                               {white, 30},
                               {banner, 16},
                               {tunnel, 17},
                               {greyPicture, 10},
                               {finalPicture, 1}}},
                    // Phase 1 runs on into position 1 until its row 13; phase 2 then ends at once
                    // and phase 3 has rows 13 to 19.
                    StateCase{"FirstPatternShorterThanThirteenRows",
                              {{8, 64, 64}},
                              {{200, kEsc}, {201, kEsc}},
                              {{title, 126}, {tunnel, 42}, {greyPicture, 33}, {finalPicture, 1}}},
                    // The Esc flag is cleared on entry to phase 3: an Esc in phase 1 at position 1
                    // skips only phase 2.
                    StateCase{"EscInTitleAtPositionOneKeepsTheTunnel",
                              {{8, 64, 64}},
                              {{60, kEsc}, {200, kEsc}, {201, kEsc}},
                              {{title, 61}, {tunnel, 107}, {greyPicture, 33}, {finalPicture, 1}}},
                    // Phase 3 also ends when the song leaves position 1.
                    StateCase{"TunnelEndsWithPositionOne",
                              {{64, 16, 64}},
                              {{500, kEsc}, {501, kEsc}},
                              {{title, 78},
                               {banner, 260},
                               {white, 30},
                               {banner, 16},
                               {tunnel, 96},
                               {greyPicture, 21},
                               {finalPicture, 1}}}),
    test_support::caseName<StateCase>);

// The poll is the frame boundary of the PC: the title presents each frame after its poll, every
// other phase before it.
TEST_F(TimelineTest, OnlyTheTitlePollsTheKeyboardBeforePresenting) {
    run({{64, 64, 64}}, {{520, kEsc}, {530, kEsc}});
    ASSERT_EQ(describe(phaseRuns()), describe({{title, 78},
                                               {banner, 260},
                                               {white, 30},
                                               {banner, 16},
                                               {tunnel, 120},
                                               {greyPicture, 17},
                                               {finalPicture, 10}}));
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        const int pollsBefore = static_cast<int>(i) + (shown_[i].phase == title ? 1 : 0);
        ASSERT_EQ(shown_[i].polls, pollsBefore)
            << "frame " << i << " (" << phaseName(shown_[i].phase) << ")";
    }
}

// ---- What the phases show ----------------------------------------------------------------

TEST_F(TimelineTest, GreyPictureIsDrawnOverTheFrameBefore) {
    run({{64, 64, 64}}, {{20, kEsc}, {30, kEsc}, {35, kEsc}});
    const auto firstGrey = std::ranges::find(shown_, greyPicture, &Shown::phase);
    ASSERT_NE(firstGrey, shown_.end());
    ASSERT_NE(firstGrey, shown_.begin());
    EXPECT_EQ(firstGrey->column319, std::prev(firstGrey)->column319);
    EXPECT_EQ(firstGrey->column319[0] & 0xFF00FF, kBackground & 0xFF00FF);
}

TEST_F(TimelineTest, GreyPictureShowsTheLastTunnelFrameThroughItsZeros) {
    run({{64, 64, 64}}, {{520, kEsc}, {530, kEsc}});
    const auto firstGrey = std::ranges::find(shown_, greyPicture, &Shown::phase);
    ASSERT_NE(firstGrey, shown_.end());
    ASSERT_EQ(std::prev(firstGrey)->phase, tunnel);
    EXPECT_EQ(firstGrey->column319, std::prev(firstGrey)->column319);
    EXPECT_NE(std::ranges::count(firstGrey->column319, Pixel{0}), 200) << "the tunnel was black";
}

TEST_F(TimelineTest, TitleWordsAppearAtRowsSevenNineAndTen) {
    run({{64, 64, 64}, 1}, {{12, kEsc}, {13, kEsc}, {14, kEsc}});
    ASSERT_GE(shown_.size(), 12u);
    // One frame a row. Screen row 60 crosses the first two words, row 150 the third.
    for (int frame = 0; frame <= 11; ++frame) {
        const Shown& shown = shown_[frame];
        EXPECT_EQ(shown.row60[5], frame >= 7 ? 100 * 0x010101u : kBackground) << "frame " << frame;
        EXPECT_EQ(shown.row60[15], frame >= 9 ? 110 * 0x010101u : kBackground) << "frame " << frame;
        EXPECT_EQ(shown.row150[25], frame >= 10 ? 120 * 0x010101u : kBackground)
            << "frame " << frame;
        EXPECT_EQ(shown.row150[5], kBackground) << "frame " << frame;
        EXPECT_EQ(shown.row60[319], kBackground) << "frame " << frame;
    }
}

struct RampCase {
    const char* name;
    std::map<int, std::uint32_t> ticks;  // from frame 1; frame 0 is drawn at tick 0
    // For each frame: the green shown in the columns of green 20, 250 and 100.
    std::vector<std::array<int, 3>> greens;
};
void PrintTo(const RampCase& c, std::ostream* os) {
    *os << c.name;
}

class GreenRampTest : public TimelineTest, public testing::WithParamInterface<RampCase> {};

TEST_P(GreenRampTest, GreenGrowsCumulativelyFromTheNextFrame) {
    const RampCase& c = GetParam();
    const int frames = static_cast<int>(c.greens.size());
    run({{1000}}, {{frames - 1, kEsc}, {frames, kEsc}, {frames + 1, kEsc}}, c.ticks);
    ASSERT_GE(shown_.size(), c.greens.size());
    for (int frame = 0; frame < frames; ++frame) {
        const Shown& shown = shown_[frame];
        ASSERT_EQ(shown.phase, title);
        const std::array<Pixel, 3> pixels = {shown.row10[319], shown.row10[300], shown.row10[301]};
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ((pixels[i] >> 8) & 0xFF, c.greens[frame][i])
                << "frame " << frame << " at tick " << shown.tick << ", column " << i;
            EXPECT_EQ(pixels[i] & 0xFF00FF, kBackground & 0xFF00FF);
        }
    }
}

std::map<int, std::uint32_t> ticksFrom(int firstFrame, std::vector<std::uint32_t> values) {
    std::map<int, std::uint32_t> ticks;
    for (std::uint32_t value : values) {
        ticks[firstFrame++] = value;
    }
    return ticks;
}

INSTANTIATE_TEST_SUITE_P(
    Ticks, GreenRampTest,
    testing::Values(
        // (t - 140) / 14 is 0 up to tick 153; the frame at 154 adds 1, seen from the next one.
        RampCase{"NothingBeforeTick154",
                 ticksFrom(1, {140, 141, 147, 153, 154, 155, 155}),
                 {{20, 250, 100},
                  {20, 250, 100},
                  {20, 250, 100},
                  {20, 250, 100},
                  {20, 250, 100},
                  {20, 250, 100},
                  {21, 251, 101},
                  {22, 252, 102}}},
        RampCase{"StepTenSaturates",
                 ticksFrom(1, {280, 0, 0}),
                 {{20, 250, 100}, {20, 250, 100}, {30, 255, 110}, {30, 255, 110}}},
        // From tick 140 + 14 x 256 the step would be 256 or more: the picture stays as it is.
        RampCase{"StopsFromStep256",
                 ticksFrom(1, {154, 3724, 5000, 3723, 0}),
                 {{20, 250, 100},
                  {20, 250, 100},
                  {21, 251, 101},
                  {21, 251, 101},
                  {21, 251, 101},
                  {255, 255, 255}}}),
    test_support::caseName<RampCase>);

struct BannerFrame {
    std::uint32_t tick;
    std::function<Pixel(int x)> row60;  // what row 60 of the screen shows
    bool white = false;
};

TEST_F(TimelineTest, BannerScrollsOutThenWhiteOverTheThirdWord) {
    const Pixel lastColumn = kBannerLastColumn * 0x010101u;
    const BannerFrame expected[] = {
        {0, [](int x) { return (1 + x / 4) * 0x010101u; }},
        {100, [](int x) { return (1 + (x + 300) / 4) * 0x010101u; }},
        {213, [&](int x) { return x == 0 ? lastColumn : 0; }},
        {214, [](int) { return Pixel{0}; }},
        {259, [](int) { return Pixel{0}; }},
        {260, [](int) { return Pixel{0xFFFFFFFF}; }, true},
        {289, [](int) { return Pixel{0xFFFFFFFF}; }, true},
        {290, [](int x) { return x >= 20 && x < 30 ? 120 * 0x010101u : 0; }},
    };
    std::vector<std::uint32_t> ticks;
    for (const BannerFrame& frame : std::span(expected).subspan(1)) {
        ticks.push_back(frame.tick);
    }
    // At row 13 from the start: phase 1 shows nothing, phase 2 begins at once at tick 0.
    const int frames = static_cast<int>(std::size(expected));
    run({{1000}, 1000, 13}, {{0, 'x'}, {frames - 1, kEsc}, {frames, kEsc}, {frames + 1, kEsc}},
        ticksFrom(1, ticks));
    ASSERT_GE(shown_.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE("tick " + std::to_string(expected[i].tick));
        ASSERT_EQ(shown_[i].tick, expected[i].tick);
        for (int x = 0; x < kScreenWidth; ++x) {
            ASSERT_EQ(shown_[i].row60[x], expected[i].row60(x)) << "x " << x;
        }
        // Above the banner's rows only the flash shows.
        EXPECT_EQ(shown_[i].row10,
                  std::vector<Pixel>(kScreenWidth, expected[i].white ? 0xFFFFFFFF : 0));
    }
}

}  // namespace
}  // namespace intro
