// The generated module as a player sees it: a well-formed XM file, and a song whose positions
// and rows fall where the intro and tessel4 expect them.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <libopenmpt/libopenmpt.hpp>
#include <memory>
#include <string>
#include <vector>

#include "tools/assets/asset_list.h"

namespace {

constexpr double kFlashSeconds = 260.0 / 70.0;  // from row 13 to the intro's white flash
constexpr std::int32_t kRenderRate = 8000;
constexpr double kBarSeconds = 4 * 60.0 / 97.0;  // four beats at the song's 97 BPM

// How far `seconds` lies from a whole number of bars, in bars.
double offTheBar(double seconds) {
    const double bars = seconds / kBarSeconds;
    return std::fabs(bars - std::round(bars));
}

const std::vector<std::uint8_t>& moduleBytes() {
    static const std::vector<std::uint8_t> bytes = assets::composeModule();
    return bytes;
}

std::uint16_t word(std::size_t offset) {
    const auto& bytes = moduleBytes();
    return static_cast<std::uint16_t>(bytes.at(offset) | (bytes.at(offset + 1) << 8));
}

std::uint32_t dword(std::size_t offset) {
    return word(offset) | (std::uint32_t{word(offset + 2)} << 16);
}

class ModuleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        module_ = std::make_unique<openmpt::module>(moduleBytes().data(), moduleBytes().size());
        module_->ctl_set_boolean("seek.sync_samples", true);
    }

    // Where playback stands, in seconds from the start of the song.
    double secondsAt(std::int32_t order, std::int32_t row) {
        return module_->set_position_order_row(order, row);
    }

    // Renders in steps of 10 ms until the render cursor is at `order` and `row`; the seconds
    // rendered, or -1 when the song ends first.
    double renderUntil(std::int32_t order, std::int32_t row) {
        std::vector<float> buffer(2 * kRenderRate / 100);
        double seconds = 0.0;
        while (module_->get_current_order() != order || module_->get_current_row() != row) {
            const std::size_t frames =
                module_->read_interleaved_stereo(kRenderRate, buffer.size() / 2, buffer.data());
            if (frames == 0) {
                return -1.0;
            }
            seconds += static_cast<double>(frames) / kRenderRate;
        }
        return seconds;
    }

    int instrumentNamed(const std::string& name) {
        const std::vector<std::string> names = module_->get_instrument_names();
        const auto found = std::find(names.begin(), names.end(), name);
        return found == names.end() ? -1 : static_cast<int>(found - names.begin()) + 1;
    }

    bool rowHasNote(std::int32_t pattern, std::int32_t row, int instrument) {
        for (std::int32_t channel = 0; channel < module_->get_num_channels(); ++channel) {
            const int note = module_->get_pattern_row_channel_command(
                pattern, row, channel, openmpt::module::command_note);
            const int played = module_->get_pattern_row_channel_command(
                pattern, row, channel, openmpt::module::command_instrument);
            if (note > 0 && note < 97 && (instrument < 0 || played == instrument)) {
                return true;
            }
        }
        return false;
    }

    // Every command of every cell, row by row.
    std::vector<int> patternCells(std::int32_t pattern) {
        std::vector<int> cells;
        for (std::int32_t row = 0; row < module_->get_pattern_num_rows(pattern); ++row) {
            for (std::int32_t channel = 0; channel < module_->get_num_channels(); ++channel) {
                for (int command = openmpt::module::command_note;
                     command <= openmpt::module::command_parameter; ++command) {
                    cells.push_back(
                        module_->get_pattern_row_channel_command(pattern, row, channel, command));
                }
            }
        }
        return cells;
    }

    std::unique_ptr<openmpt::module> module_;
};

TEST(ModuleFile, IsTheSameOnEveryRun) {
    const std::vector<std::uint8_t> first = assets::composeModule();
    const std::vector<std::uint8_t> second = assets::composeModule();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
}

TEST(ModuleFile, HeaderFollowsTheFormat) {
    const auto& bytes = moduleBytes();
    ASSERT_GT(bytes.size(), 336u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 17), "Extended Module: ");
    EXPECT_EQ(bytes[37], 0x1A);
    EXPECT_EQ(word(58), 0x0104);
    EXPECT_EQ(dword(60), 276u);
    const std::uint16_t songLength = word(64);
    const std::uint16_t restart = word(66);
    EXPECT_GE(songLength, 8);
    EXPECT_GT(restart, 0);
    EXPECT_LT(restart, songLength);
    EXPECT_GE(word(68), 8);      // channels
    EXPECT_EQ(word(74) & 1, 1);  // linear frequency table
    for (std::size_t i = 0; i < songLength; ++i) {
        EXPECT_LT(bytes[80 + i], word(70)) << "position " << i << " names no pattern";
    }
}

// Every pattern unpacks to exactly rows x channels cells and every sample's data fills its
// declared length, ending exactly at the end of the file.
TEST(ModuleFile, PatternsAndInstrumentsAddUpToTheFile) {
    const auto& bytes = moduleBytes();
    const int channels = word(68);
    std::size_t at = 60 + dword(60);
    for (int pattern = 0; pattern < word(70); ++pattern) {
        const std::uint16_t rows = word(at + 5);
        const std::uint16_t packedSize = word(at + 7);
        at += dword(at);
        const std::size_t end = at + packedSize;
        int cells = 0;
        while (at < end) {
            const std::uint8_t first = bytes.at(at++);
            const int fields =
                (first & 0x80) ? std::popcount(static_cast<unsigned>(first & 0x1F)) : 4;
            at += static_cast<std::size_t>(fields);
            ++cells;
        }
        EXPECT_EQ(at, end) << "pattern " << pattern;
        EXPECT_EQ(cells, rows * channels) << "pattern " << pattern;
    }
    for (int instrument = 0; instrument < word(72); ++instrument) {
        const std::uint32_t headerSize = dword(at);
        ASSERT_EQ(word(at + 27), 1) << "instrument " << instrument << " has one sample";
        const std::uint32_t sampleHeaderSize = dword(at + 29);
        at += headerSize;
        const std::uint32_t length = dword(at);
        const std::uint32_t loopStart = dword(at + 4);
        const std::uint32_t loopLength = dword(at + 8);
        const std::uint8_t type = bytes.at(at + 14);
        if ((type & 3) != 0) {
            EXPECT_GT(loopLength, 0u);
            EXPECT_LE(loopStart + loopLength, length) << "instrument " << instrument;
        }
        if (type & 0x10) {
            EXPECT_EQ(length % 2, 0u);
        }
        at += sampleHeaderSize + length;
    }
    EXPECT_EQ(at, bytes.size());
}

TEST_F(ModuleTest, OpensAsAnExtendedModuleOfEnoughChannelsAndPositions) {
    EXPECT_EQ(module_->get_metadata("type"), "xm");
    EXPECT_GE(module_->get_num_channels(), 8);
    EXPECT_GE(module_->get_num_orders(), 8);
    EXPECT_GE(module_->get_num_instruments(), 8);
    for (const char* name : {"kick", "snare", "closed hat", "crash", "bass", "pad", "lead"}) {
        EXPECT_GT(instrumentNamed(name), 0) << name;
    }
}

TEST_F(ModuleTest, SongLastsOneAndAHalfToThreeMinutes) {
    const double seconds = module_->get_duration_seconds();
    EXPECT_GE(seconds, 90.0);
    EXPECT_LE(seconds, 180.0);
}

// The title words appear on rows 7, 9 and 10 and the banner starts on row 13 of position 0;
// the green swell starting at 2 s must show before row 13.
TEST_F(ModuleTest, FirstPositionCarriesTheTitleCues) {
    const std::int32_t pattern = module_->get_order_pattern(0);
    for (std::int32_t row : {7, 9, 10, 13}) {
        EXPECT_TRUE(rowHasNote(pattern, row, -1)) << "row " << row;
    }
    const double row13 = secondsAt(0, 13);
    EXPECT_GE(row13, 3.5);
    EXPECT_LE(row13, 4.5);
    const double rest = secondsAt(1, 0) - row13;
    EXPECT_GE(rest, 4.5);
    EXPECT_LE(rest, 7.0);
    // Row 13 is a downbeat, and so is the tunnel's first row: whole bars lie between them.
    EXPECT_LT(offTheBar(rest), 0.01);
}

// The white flash starts 260 ticks of 70 Hz after row 13; a crash falls within one row of it.
TEST_F(ModuleTest, CrashFallsOnTheFlash) {
    const double flash = secondsAt(0, 13) + kFlashSeconds;
    const std::int32_t pattern = module_->get_order_pattern(0);
    const int crash = instrumentNamed("crash");
    bool found = false;
    for (std::int32_t row = 14; row < module_->get_pattern_num_rows(pattern); ++row) {
        const double start = secondsAt(0, row);
        const double next =
            secondsAt(0, row + 1 < module_->get_pattern_num_rows(pattern) ? row + 1 : row);
        if (std::fabs(start - flash) <= std::max(next - start, 0.05) &&
            rowHasNote(pattern, row, crash)) {
            found = true;
        }
    }
    EXPECT_TRUE(found);
}

// The credits come on a downbeat of the tunnel's bars.
TEST_F(ModuleTest, TunnelEndsOnRowTwentyOfThePositionAfter) {
    const double tunnel = secondsAt(1, 20) - secondsAt(1, 0);
    EXPECT_GE(tunnel, 5.0);
    EXPECT_LE(tunnel, 10.0);
    EXPECT_LT(offTheBar(tunnel), 0.01);
}

// Every song position begins on a downbeat, so the sections meet in time.
TEST_F(ModuleTest, EveryPositionStartsOnABarLine) {
    for (std::int32_t order = 1; order < module_->get_num_orders(); ++order) {
        EXPECT_LT(offTheBar(secondsAt(order, 0) - secondsAt(0, 13)), 0.01) << "position " << order;
    }
}

// No section comes back note for note: the last choruses vary the first ones.
TEST_F(ModuleTest, NoPositionRepeatsAnother) {
    std::vector<std::vector<int>> seen;
    for (std::int32_t order = 0; order < module_->get_num_orders(); ++order) {
        const std::vector<int> cells = patternCells(module_->get_order_pattern(order));
        EXPECT_EQ(std::find(seen.begin(), seen.end(), cells), seen.end()) << "position " << order;
        seen.push_back(cells);
    }
}

// tessel4 starts the song at position 4 and stops after 35 s at most: the choruses fill it.
TEST_F(ModuleTest, StrongestPartFillsTessel4sRun) {
    ASSERT_GE(module_->get_num_orders(), 8);
    const std::int32_t chorus = module_->get_order_pattern(4);
    EXPECT_GE(secondsAt(8, 0) - secondsAt(4, 0), 35.0);
    EXPECT_TRUE(rowHasNote(chorus, 0, instrumentNamed("crash")));
    EXPECT_TRUE(rowHasNote(chorus, 0, instrumentNamed("lead")));
}

// What a player reports while rendering agrees with the seek times above.
TEST_F(ModuleTest, RenderedPlaybackAgreesWithTheCueTimes) {
    const double row13 = renderUntil(0, 13);
    EXPECT_GE(row13, 3.5);
    EXPECT_LE(row13, 4.5);
    const double rest = renderUntil(1, 0);
    const double tunnel = renderUntil(1, 20);
    EXPECT_NEAR(rest, secondsAt(1, 0) - secondsAt(0, 13), 0.02);
    EXPECT_NEAR(tunnel, secondsAt(1, 20) - secondsAt(1, 0), 0.02);
}

// Looping: rendering goes on past the song's end and comes back at the restart position.
TEST_F(ModuleTest, LoopsBackToTheRestartPosition) {
    module_->set_repeat_count(-1);
    const double length = module_->get_duration_seconds();
    std::vector<float> buffer(2 * kRenderRate / 10);
    double seconds = 0.0;
    std::int32_t previous = 0;
    std::int32_t wrappedTo = -1;
    while (seconds < length + 20.0) {
        const std::size_t frames =
            module_->read_interleaved_stereo(kRenderRate, buffer.size() / 2, buffer.data());
        ASSERT_GT(frames, 0u) << "playback stopped at " << seconds << " s";
        seconds += static_cast<double>(frames) / kRenderRate;
        const std::int32_t order = module_->get_current_order();
        if (order < previous && wrappedTo < 0) {
            wrappedTo = order;
        }
        previous = order;
    }
    EXPECT_EQ(wrappedTo, word(66));
}

// Loud enough to carry, never clipping: the peak of the whole song between -6 and 0 dBFS.
TEST_F(ModuleTest, PeakLevelStaysBelowFullScale) {
    constexpr std::int32_t kRate = 22050;
    std::vector<float> buffer(2 * 4096);
    float peak = 0.0f;
    for (;;) {
        const std::size_t frames =
            module_->read_interleaved_stereo(kRate, buffer.size() / 2, buffer.data());
        if (frames == 0) {
            break;
        }
        for (std::size_t i = 0; i < 2 * frames; ++i) {
            peak = std::max(peak, std::fabs(buffer[i]));
        }
    }
    EXPECT_GT(peak, 0.5f);
    EXPECT_LT(peak, 1.0f);
}

}  // namespace
