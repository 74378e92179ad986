// The sound kit (sound_kit.h) on the virtual PC.
//
//   program's thread      the kit's calls; on the virtual clock also all mixing and all ticks,
//                         as virtual time advances (the kit is a TimeListener of the clock)
//   audio device thread   the host device's callback mixes one period (RealTimeOutput)
//   pacing thread         mixes in real time when there is no device; watches the device
//   tick thread           calls the tick callbacks on a steady schedule (TickThread)
//
// The play status is the song position of the frame being heard: the mixer's timeline of
// positions by output frame (SoundMixer) looked up at the frames heard, which on the real clock
// are the frames mixed less those queued in the host's output and the device (CallbackQueue) and
// on the virtual clock all the frames mixed.
//
// Every call first lets a frame end that is still pending pass (Clock::now), so that on the
// virtual clock the kit has mixed and ticked up to the moment the program calls it. A module
// stopped, freed or closed while it plays fades out (SoundMixer); closing the kit waits until
// that fade has been heard, so the output never ends in a click.
//
// The kit is given its audio output and its capture by the host (sound_connection.h).
#include "platform/sound/sound_kit.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/machine/clock.h"
#include "platform/machine/data_file.h"
#include "platform/machine/dos.h"
#include "platform/machine/machine.h"
#include "platform/sound/private/module_player.h"
#include "platform/sound/private/realtime_output.h"
#include "platform/sound/private/sound_mixer.h"
#include "platform/sound/private/tick_thread.h"
#include "platform/sound/sound_connection.h"
#include "platform/sound/sound_setup.h"

namespace pc {

struct SoundModule {
    std::unique_ptr<ModulePlayer> player;
};

namespace {

// XM modules run to a few megabytes: the limit keeps a huge file (or a sparse one) from being
// read into memory whole.
constexpr std::uintmax_t kMaxModuleBytes = std::uintmax_t{64} << 20;

// The program runs on without music, as with no sound card; the one line says why.
void reportNotLoaded(const char* fileName, const std::string& reason) {
    std::fprintf(stderr, "cannot load '%s' in %s: %s; the music stays silent\n", fileName,
                 dataFolderShown().c_str(), reason.c_str());
}

class SoundKit final : public TimeListener {
  public:
    SoundKit(Machine& machine, const SoundConnection& connection)
        : clock_(machine.clock()),
          audio_(machine.settings().audio),
          sink_(connection.heard),
          sinkSampleRate_(connection.heardSampleRate),
          consoleAnswers_(connection.consoleAnswers) {
        if (clock_.isVirtual()) {
            clock_.addListener(this);
        } else if (audio_ == AudioKind::automatic && connection.startOutputs) {
            outputs_ = connection.startOutputs();
        }
    }

    ~SoundKit() override {
        tickThread_.reset();
        realOutput_.reset();
        if (clock_.isVirtual()) {
            clock_.removeListener(this);
        }
    }

    SoundKit(const SoundKit&) = delete;
    SoundKit& operator=(const SoundKit&) = delete;

    bool setupScreen() {
        if (outputs_ == nullptr || !consoleAnswers_) {
            choice_ = OutputChoice{};
            return true;
        }
        // When capturing, the mixing rate is the capture's.
        const bool askRate = sink_ == nullptr;
        choice_ = runSetupScreen(outputs_->deviceNames(), askRate, {&dosPrint, &dosReadKey},
                                 outputs_->defaultDeviceName());
        return true;
    }

    bool initOutput() {
        if (mixer_ != nullptr) {
            return true;
        }
        const OutputChoice choice = choice_.value_or(OutputChoice{});
        const int sampleRate = sink_ != nullptr ? sinkSampleRate_ : choice.sampleRate;
        mixer_ = std::make_unique<SoundMixer>(sampleRate);
        if (clock_.isVirtual()) {
            timeAdvanced(clock_.now());
            return true;
        }
        const bool wantsDevice = outputs_ != nullptr && !choice.silent;
        AudioDeviceOpener openDevice;
        if (wantsDevice) {
            openDevice = [this, choice, sampleRate](AudioFill fill) {
                return outputs_->open(choice.deviceName, sampleRate, std::move(fill));
            };
        }
        realOutput_ =
            std::make_unique<RealTimeOutput>(*mixer_, sink_, openDevice, hostNanoseconds(0));
        return realOutput_->playsOnDevice() || (audio_ == AudioKind::none || choice.silent);
    }

    // The host's steady time of a platform time, as the real-time output counts it.
    std::int64_t hostNanoseconds(std::int64_t time) const {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   clock_.steadyTimeOf(time).time_since_epoch())
            .count();
    }

    SoundModule* load(const char* fileName) {
        if (fileName == nullptr) {
            return nullptr;
        }
        std::string reason;
        const std::optional<std::vector<std::uint8_t>> bytes =
            readDataFile(fileName, kMaxModuleBytes, reason);
        if (!bytes) {
            reportNotLoaded(fileName, reason);
            return nullptr;
        }
        std::unique_ptr<ModulePlayer> player;
        try {
            player = ModulePlayer::fromBytes(*bytes);
        } catch (const std::bad_alloc&) {
            reportNotLoaded(fileName, std::generic_category().message(ENOMEM));
            return nullptr;
        }
        if (player == nullptr) {
            reportNotLoaded(fileName, "Not a module that can be played");
            return nullptr;
        }
        modules_.push_back(std::make_unique<SoundModule>(SoundModule{std::move(player)}));
        return modules_.back().get();
    }

    PlayHandle play(SoundModule* module, bool loop) {
        clock_.now();
        if (mixer_ == nullptr || !isLoaded(module)) {
            return 0;
        }
        stopPlaying();
        module->player->setLooping(loop);
        if (realOutput_) {
            // Without a device the module starts with the next frame, as on the virtual clock,
            // where a call comes at a frame's end: its rows keep the frames' phase.
            realOutput_->mixSilenceTo(
                hostNanoseconds(clock_.frameStart() + clock_.base().unitsPerFrame()));
        }
        mixer_->attach(module->player.get());
        playing_ = module;
        handle_ = ++lastHandle_;
        return handle_;
    }

    bool setPosition(PlayHandle play, int position) {
        clock_.now();
        return isPlaying(play) && mixer_->setOrder(position);
    }

    bool status(PlayHandle play, PlayStatus& status) {
        clock_.now();
        if (!isPlaying(play)) {
            return false;
        }
        // As of the frame's start: every look of the program in a frame hears the same row, as
        // on the virtual clock, and a row shows in the first frame that starts after it.
        const std::int64_t heard =
            realOutput_ ? realOutput_->framesHeard(hostNanoseconds(clock_.frameStart()))
                        : mixer_->framesMixed();
        const SongPosition position = mixer_->positionHeard(heard);
        // libopenmpt reports neither the tick within the row nor a loop count: both stay 0.
        status = PlayStatus{position.order, position.pattern, position.row, 0, 0};
        return true;
    }

    bool stop(PlayHandle play) {
        clock_.now();
        if (!isPlaying(play)) {
            return false;
        }
        stopPlaying();
        return true;
    }

    bool free(SoundModule* module) {
        clock_.now();
        if (!isLoaded(module)) {
            return false;
        }
        if (playing_ == module) {
            stopPlaying();
        }
        std::erase_if(modules_, [module](const auto& loaded) { return loaded.get() == module; });
        return true;
    }

    bool setTicks(std::uint32_t rateMillihertz, bool displaySync,
                  std::array<TickCallback, 3> callbacks) {
        // Ticks synchronised to the display's retrace are not offered: the kit's ticks keep to
        // its own clock.
        if (rateMillihertz == 0 || displaySync) {
            return false;
        }
        removeTicks();
        callbacks_ = callbacks;
        const TickSchedule schedule{clock_.base(), rateMillihertz,
                                    clock_.scheduleStart(clock_.now())};
        if (clock_.isVirtual()) {
            virtualTicks_ = schedule;
            ticksDone_ = 0;
        } else {
            tickThread_ =
                std::make_unique<TickThread>(clock_, schedule, [callbacks] { callAll(callbacks); });
        }
        return true;
    }

    bool removeTicks() {
        tickThread_.reset();
        virtualTicks_.reset();
        return true;
    }

    // Stops what plays and waits until its fade has been heard: on the virtual clock time moves
    // on by the fade, on the real clock the device plays it out (or gives up, stalled).
    void close() {
        clock_.now();
        stopPlaying();
        if (mixer_ == nullptr) {
            return;
        }
        const std::int64_t fadeEnd = mixer_->fadeEnd();
        if (clock_.isVirtual()) {
            clock_.advanceTo(clock_.base().timeOf(fadeEnd, Rate{samplesPerSecond()}));
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + kDrainLimit;
        while (realOutput_->framesHeard(steadyNanoseconds()) < fadeEnd &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(kDrainPoll);
        }
    }

    void timeAdvanced(std::int64_t now) override {
        if (mixer_ != nullptr) {
            mixer_->mixUpTo(clock_.base().eventsBy(now, Rate{samplesPerSecond()}), sink_);
        }
        if (virtualTicks_) {
            for (const std::uint64_t due = virtualTicks_->ticksBy(now); ticksDone_ < due;) {
                ++ticksDone_;
                callAll(callbacks_);
            }
        }
    }

  private:
    // How long closing waits at most for a device to play the fade out, and how often it looks.
    static constexpr std::chrono::milliseconds kDrainLimit{500};
    static constexpr std::chrono::milliseconds kDrainPoll{2};

    std::uint64_t samplesPerSecond() const {
        return static_cast<std::uint64_t>(mixer_->sampleRate());
    }

    static void callAll(const std::array<TickCallback, 3>& callbacks) {
        for (TickCallback callback : callbacks) {
            if (callback != nullptr) {
                callback();
            }
        }
    }

    bool isLoaded(const SoundModule* module) const {
        return module != nullptr &&
               std::any_of(modules_.begin(), modules_.end(),
                           [module](const auto& loaded) { return loaded.get() == module; });
    }
    bool isPlaying(PlayHandle play) const { return play != 0 && play == handle_; }

    void stopPlaying() {
        if (playing_ != nullptr) {
            mixer_->detach(playing_->player.get());
        }
        playing_ = nullptr;
        handle_ = 0;
    }

    Clock& clock_;
    const AudioKind audio_;
    AudioSink* const sink_;
    const int sinkSampleRate_;
    const bool consoleAnswers_;
    std::unique_ptr<AudioOutputs> outputs_;
    std::optional<OutputChoice> choice_;
    std::unique_ptr<SoundMixer> mixer_;
    std::unique_ptr<RealTimeOutput> realOutput_;
    std::vector<std::unique_ptr<SoundModule>> modules_;
    SoundModule* playing_ = nullptr;
    PlayHandle handle_ = 0;
    PlayHandle lastHandle_ = 0;
    std::array<TickCallback, 3> callbacks_{};
    std::unique_ptr<TickThread> tickThread_;
    std::optional<TickSchedule> virtualTicks_;
    std::uint64_t ticksDone_ = 0;
};

// Not destroyed at exit: a program that never closes the kit must not have it torn down after
// its machine.
SoundKit* gKit = nullptr;

}  // namespace

bool soundStartup() {
    if (gKit == nullptr) {
        gKit = new SoundKit(Machine::current(), soundConnection());
    }
    return true;
}

bool soundSetupScreen() {
    return gKit != nullptr && gKit->setupScreen();
}

bool soundInitOutput() {
    return gKit != nullptr && gKit->initOutput();
}

SoundModule* soundLoadModule(const char* fileName) {
    return gKit ? gKit->load(fileName) : nullptr;
}

PlayHandle soundPlayModule(SoundModule* module, bool loop) {
    return gKit ? gKit->play(module, loop) : 0;
}

bool soundSetPosition(PlayHandle play, int position) {
    return gKit != nullptr && gKit->setPosition(play, position);
}

bool soundSetTickCallbacks(std::uint32_t rateMillihertz, bool displaySync, TickCallback first,
                           TickCallback second, TickCallback third) {
    return gKit != nullptr && gKit->setTicks(rateMillihertz, displaySync, {first, second, third});
}

bool soundGetPlayStatus(PlayHandle play, PlayStatus& status) {
    return gKit != nullptr && gKit->status(play, status);
}

bool soundStopModule(PlayHandle play) {
    return gKit != nullptr && gKit->stop(play);
}

bool soundFreeModule(SoundModule* module) {
    return gKit != nullptr && gKit->free(module);
}

bool soundRemoveTickCallbacks() {
    return gKit != nullptr && gKit->removeTicks();
}

bool soundClose() {
    if (gKit == nullptr) {
        return false;
    }
    gKit->close();
    delete gKit;
    gKit = nullptr;
    return true;
}

}  // namespace pc
