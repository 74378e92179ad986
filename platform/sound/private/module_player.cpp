#include "platform/sound/private/module_player.h"

#include <exception>
#include <libopenmpt/libopenmpt.hpp>
#include <map>
#include <new>
#include <sstream>
#include <string>

namespace pc {

struct ModulePlayer::Impl {
    openmpt::module module;
    Impl(std::span<const std::uint8_t> bytes, std::ostream& log,
         const std::map<std::string, std::string>& ctls)
        : module(bytes.data(), bytes.size(), log, ctls) {}
};

ModulePlayer::ModulePlayer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ModulePlayer::~ModulePlayer() = default;

std::unique_ptr<ModulePlayer> ModulePlayer::fromBytes(std::span<const std::uint8_t> bytes) {
    // libopenmpt reports load warnings to a log stream; the programs report nothing.
    std::ostringstream log;
    // The seek default changed after 0.6, so it is set explicitly.
    // A song without loop stops at its end, where its position stays.
    const std::map<std::string, std::string> ctls{
        {"seek.sync_samples", "1"}, {"dither", "0"}, {"play.at_end", "stop"}};
    try {
        auto impl = std::make_unique<Impl>(bytes, log, ctls);
        openmpt::module& module = impl->module;
        module.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH,
                                kInterpolationFilterLength);
        module.set_render_param(openmpt::module::RENDER_STEREOSEPARATION_PERCENT,
                                kStereoSeparationPercent);
        return std::unique_ptr<ModulePlayer>(new ModulePlayer(std::move(impl)));
    } catch (const std::bad_alloc&) {
        throw;  // not the module's fault
    } catch (const std::exception&) {
        return nullptr;
    }
}

void ModulePlayer::setLooping(bool looping) {
    // In libopenmpt -1 repeats without end and 0 plays the song once.
    impl_->module.set_repeat_count(looping ? -1 : 0);
}

int ModulePlayer::orderCount() const {
    return impl_->module.get_num_orders();
}

bool ModulePlayer::setOrder(int order) {
    // Checked up front so that a bad order is reported as false: with 10 orders, 0 to 9 go on and
    // 10 is refused.
    if (order < 0 || order >= orderCount()) {
        return false;
    }
    try {
        impl_->module.set_position_order_row(order, 0);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::size_t ModulePlayer::render(int sampleRate, std::int16_t* interleaved, std::size_t frames) {
    try {
        // The count is in frames, so `interleaved` needs room for twice as many samples. A failure
        // returns 0, which SoundMixer takes for the end of the song.
        return impl_->module.read_interleaved_stereo(sampleRate, frames, interleaved);
    } catch (const std::exception&) {
        return 0;
    }
}

void ModulePlayer::setHeard(bool heard) {
    impl_->module.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH,
                                   heard ? kInterpolationFilterLength : 1);
}

SongPosition ModulePlayer::position() const {
    const openmpt::module& module = impl_->module;
    // Three separate reads, which describe the same moment only while no other thread renders or
    // seeks.
    return {module.get_current_order(), module.get_current_pattern(), module.get_current_row()};
}

}  // namespace pc
