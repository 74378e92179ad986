#include "sound_fixtures.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <libopenmpt/libopenmpt.hpp>
#include <map>
#include <sstream>

#include "clock.h"
#include "sound_mixer.h"

namespace soundtest {
namespace {

// Where the test program started, read before a test enters a folder of its own.
const std::filesystem::path kStartFolder = std::filesystem::current_path();

}  // namespace

struct Reference::Impl {
    std::ostringstream log;
    openmpt::module module;
    explicit Impl(const std::vector<std::uint8_t>& bytes)
        : module(bytes.data(), bytes.size(), log,
                 std::map<std::string, std::string>{{"seek.sync_samples", "1"}, {"dither", "0"}}) {}
};

Reference::Reference(const std::vector<std::uint8_t>& bytes)
    : impl_(std::make_unique<Impl>(bytes)) {
    impl_->module.set_repeat_count(-1);
    impl_->module.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH,
                                   pc::ModulePlayer::kInterpolationFilterLength);
    impl_->module.set_render_param(openmpt::module::RENDER_STEREOSEPARATION_PERCENT,
                                   pc::ModulePlayer::kStereoSeparationPercent);
}

Reference::~Reference() = default;

void Reference::setOrder(int order) {
    impl_->module.set_position_order_row(order, 0);
}

std::vector<std::int16_t> Reference::render(std::size_t frames) {
    constexpr std::size_t kPiece = pc::SoundMixer::kPieceFrames;
    EXPECT_EQ(frames % kPiece, 0u);
    std::vector<std::int16_t> samples(2 * frames);
    for (std::size_t done = 0; done < frames; done += kPiece) {
        impl_->module.read_interleaved_stereo(48000, kPiece, samples.data() + 2 * done);
    }
    rendered_ += static_cast<std::int64_t>(frames);
    return samples;
}

pc::SongPosition Reference::positionAfter(std::int64_t frames) {
    constexpr auto kPiece = static_cast<std::int64_t>(pc::SoundMixer::kPieceFrames);
    if (frames / kPiece > rendered_ / kPiece) {
        render(static_cast<std::size_t>(frames / kPiece * kPiece - rendered_));
    }
    return {impl_->module.get_current_order(), impl_->module.get_current_pattern(),
            impl_->module.get_current_row()};
}

std::unique_ptr<pc::Machine> virtualMachine(const std::string& captureFolder) {
    pc::Settings settings;
    settings.clock = pc::ClockKind::virtual_;
    settings.captureFolder = captureFolder;
    return std::make_unique<pc::Machine>(settings, pc::makeHeadlessHost(),
                                         pc::Machine::TerminalInput::never);
}

std::unique_ptr<pc::Machine> realMachine(pc::AudioKind audio, const std::string& captureFolder) {
    pc::Settings settings;
    settings.audio = audio;
    settings.captureFolder = captureFolder;
    return std::make_unique<pc::Machine>(settings, pc::makeHeadlessHost(),
                                         pc::Machine::TerminalInput::never);
}

void runFramesUntil(pc::Machine& machine, double seconds) {
    const auto end = static_cast<std::int64_t>(seconds * 1e9);
    while (machine.clock().nowNanoseconds() < end) {
        machine.frameBoundary();
    }
}

std::optional<std::vector<std::uint8_t>> realModule() {
    const char* dataDir = std::getenv("DEMO_DATA_DIR");
    std::ifstream file((dataDir ? std::filesystem::path(dataDir) : kStartFolder) / "mordune.xm",
                       std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(file),
                                     std::istreambuf_iterator<char>()};
}

}  // namespace soundtest
