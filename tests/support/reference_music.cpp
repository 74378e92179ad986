/*
 * Renders a module directly with libopenmpt, using the player's filter and stereo settings, as a
 * reference to compare with. Each read advances the library's cursor by one piece, and rendered_
 * counts the frames read so far. render and positionAfter share that cursor, so the order of calls
 * affects what both return.
 */
#include "tests/support/reference_music.h"

#include <gtest/gtest.h>

#include <libopenmpt/libopenmpt.hpp>
#include <map>
#include <sstream>
#include <string>

#include "platform/sound/private/sound_mixer.h"

namespace test_support {

// `log` is declared before `module` because the module's constructor is given it, and members are
// built in declaration order.
struct ReferenceMusic::Impl {
    std::ostringstream log;
    openmpt::module module;
    explicit Impl(const std::vector<std::uint8_t>& bytes)
        : module(bytes.data(), bytes.size(), log,
                 std::map<std::string, std::string>{{"seek.sync_samples", "1"}, {"dither", "0"}}) {}
};

ReferenceMusic::ReferenceMusic(const std::vector<std::uint8_t>& bytes)
    : impl_(std::make_unique<Impl>(bytes)) {
    // -1 repeats the song without end, so a long rendering does not run out of music.
    impl_->module.set_repeat_count(-1);
    impl_->module.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH,
                                   pc::ModulePlayer::kInterpolationFilterLength);
    impl_->module.set_render_param(openmpt::module::RENDER_STEREOSEPARATION_PERCENT,
                                   pc::ModulePlayer::kStereoSeparationPercent);
}

// Defined here because unique_ptr needs the complete Impl to delete it.
ReferenceMusic::~ReferenceMusic() = default;

void ReferenceMusic::setOrder(int order) {
    impl_->module.set_position_order_row(order, 0);
}

std::vector<std::int16_t> ReferenceMusic::render(std::size_t frames) {
    constexpr std::size_t kPiece = pc::SoundMixer::kPieceFrames;
    EXPECT_EQ(frames % kPiece, 0u);
    std::vector<std::int16_t> samples(2 * frames);
    for (std::size_t done = 0; done < frames; done += kPiece) {
        // Stereo takes two samples per frame, hence the offset of 2 * done.
        impl_->module.read_interleaved_stereo(48000, kPiece, samples.data() + 2 * done);
    }
    rendered_ += static_cast<std::int64_t>(frames);
    return samples;
}

pc::SongPosition ReferenceMusic::positionAfter(std::int64_t frames) {
    constexpr auto kPiece = static_cast<std::int64_t>(pc::SoundMixer::kPieceFrames);
    // Renders only the whole pieces still lacking and discards their samples: with pieces of 100
    // frames, 250 asked and 100 rendered, it reads 100 more. It cannot go back, so positions
    // should be asked for in ascending order.
    if (frames / kPiece > rendered_ / kPiece) {
        render(static_cast<std::size_t>(frames / kPiece * kPiece - rendered_));
    }
    return {impl_->module.get_current_order(), impl_->module.get_current_pattern(),
            impl_->module.get_current_row()};
}

}  // namespace test_support
