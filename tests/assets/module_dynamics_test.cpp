// The module as a listener hears it, measured on libopenmpt's rendering with the sound kit's
// settings: a song that builds and breaks down, cues that hit, and a level that neither
// whispers nor clips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <libopenmpt/libopenmpt.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/sound/private/sound_mixer.h"
#include "tests/assets/loudness.h"
#include "tests/support/file_bytes.h"
#include "tests/support/reference_music.h"

namespace {

constexpr int kRate = 48000;                    // the sound kit's
constexpr double kFlashSeconds = 260.0 / 70.0;  // from row 13 to the intro's white flash
constexpr int kBreakdown = 8;
constexpr int kChoruses[] = {4, 5, 6, 7, 10, 11, 12, 13};

// One pass through the song from its start, and where its positions and rows fall in it.
class Song {
  public:
    Song()
        : bytes_(test_support::readFileBytes("mordune.xm")),
          module_(bytes_.data(), bytes_.size()),
          samples_(render()),
          loudness_(samples_, kRate) {}

    const std::vector<std::int16_t>& samples() const { return samples_; }
    const test_assets::Loudness& loudness() const { return loudness_; }
    openmpt::module& module() { return module_; }
    double secondsAt(int order, int row) { return module_.set_position_order_row(order, row); }
    double endOf(int order) {
        return order + 1 < module_.get_num_orders() ? secondsAt(order + 1, 0)
                                                    : module_.get_duration_seconds();
    }
    double loudnessOf(int order) { return loudness_.between(secondsAt(order, 0), endOf(order)); }

  private:
    std::vector<std::int16_t> render() {
        constexpr std::size_t kPiece = pc::SoundMixer::kPieceFrames;
        test_support::ReferenceMusic reference(bytes_);
        const auto frames = static_cast<std::size_t>(module_.get_duration_seconds() * kRate);
        return reference.render(frames / kPiece * kPiece);
    }

    std::vector<std::uint8_t> bytes_;
    openmpt::module module_;
    std::vector<std::int16_t> samples_;
    test_assets::Loudness loudness_;
};

Song& song() {
    static Song rendered;
    return rendered;
}

// The power mean of the choruses' loudness.
double chorusLoudness() {
    double power = 0.0;
    for (int order : kChoruses) {
        power += std::pow(10.0, song().loudnessOf(order) / 10.0);
    }
    return 10.0 * std::log10(power / std::size(kChoruses));
}

TEST(ModuleLevel, IntegratedLoudnessLiesBetweenMinus15AndMinus13Lufs) {
    const double integrated = song().loudness().integrated();
    EXPECT_GE(integrated, -15.0);
    EXPECT_LE(integrated, -13.0);
}

// A song that builds, drops and breaks down, not one level from start to end.
TEST(ModuleLevel, LoudnessRangeIsAtLeastFiveLu) {
    EXPECT_GE(song().loudness().range(), 5.0);
}

// Until the first title word the opening is a riser and a pad out of near silence.
TEST(ModuleLevel, OpeningIsFarBelowTheChoruses) {
    const double opening = song().loudness().between(0.0, song().secondsAt(0, 7));
    EXPECT_LE(opening, chorusLoudness() - 15.0);
}

// The breakdown is pads and lead alone: no kick, no bass, well below the choruses.
TEST(ModuleLevel, BreakdownDropsTheKickAndBassAndSixDecibels) {
    openmpt::module& module = song().module();
    const std::int32_t pattern = module.get_order_pattern(kBreakdown);
    const std::vector<std::string> names = module.get_instrument_names();
    std::set<std::string> played;
    for (std::int32_t row = 0; row < module.get_pattern_num_rows(pattern); ++row) {
        for (std::int32_t channel = 0; channel < module.get_num_channels(); ++channel) {
            const int note = module.get_pattern_row_channel_command(pattern, row, channel,
                                                                    openmpt::module::command_note);
            const int instrument = module.get_pattern_row_channel_command(
                pattern, row, channel, openmpt::module::command_instrument);
            if (note > 0 && note < 97 && instrument > 0) {
                played.insert(names.at(static_cast<std::size_t>(instrument - 1)));
            }
        }
    }
    EXPECT_EQ(played, (std::set<std::string>{"lead", "pad"}));
    EXPECT_LE(song().loudnessOf(kBreakdown), chorusLoudness() - 6.0);
}

// Each cue of the intro lands on a hit that stands out of what came just before it.
TEST(ModuleLevel, EveryCueOfTheIntroRisesTenDecibels) {
    const struct {
        const char* what;
        int order;
        int row;
        double later;
    } kCues[] = {
        {"first title word", 0, 7, 0.0},
        {"second title word", 0, 9, 0.0},
        {"third title word", 0, 10, 0.0},
        {"banner", 0, 13, 0.0},
        {"white flash", 0, 13, kFlashSeconds},
        {"tunnel", 1, 0, 0.0},
        {"credits", 1, 20, 0.0},
    };
    for (const auto& cue : kCues) {
        const double seconds = song().secondsAt(cue.order, cue.row) + cue.later;
        EXPECT_GE(test_assets::energyRise(song().samples(), kRate, seconds), 10.0) << cue.what;
    }
}

// Loud enough to carry, and with room for players that mix hotter than libopenmpt (libxmp at
// its default gain is about 2.5 dB louder) and for the peaks between samples.
TEST(ModuleLevel, PeakStaysBetweenMinus6AndMinus2Dbfs) {
    const std::vector<std::int16_t>& samples = song().samples();
    const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
    const double peak = std::max(-static_cast<double>(*low), static_cast<double>(*high)) / 32768.0;
    EXPECT_GE(20.0 * std::log10(peak), -6.0);
    EXPECT_LE(20.0 * std::log10(peak), -2.0);
}

}  // namespace
