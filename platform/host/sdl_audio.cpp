#include "platform/host/sdl_audio.h"

#include "platform/host/devices.h"

#include <SDL.h>

#include <cstdio>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace pc {
namespace {

// A period of about 10 ms: short enough for a small latency, long enough not to underrun.
constexpr int kPeriodFrames48k = 512;
// SDL's ALSA, PulseAudio and dummy back ends hold about two periods ahead of the speaker.
constexpr int kQueuedPeriods = 2;

// The ALSA library prints its complaints to stderr when a machine has no sound card; the
// programs print nothing of the kind, so stderr is silenced while SDL probes the devices.
class QuietStderr {
  public:
    QuietStderr();
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_ = -1;
};

#if defined(__unix__) || defined(__APPLE__)
QuietStderr::QuietStderr() : saved_(dup(STDERR_FILENO)) {
    std::fflush(stderr);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, STDERR_FILENO);
        close(null);
    }
}

QuietStderr::~QuietStderr() {
    if (saved_ >= 0) {
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
}
#else
// Windows' sound services print nothing of the kind.
QuietStderr::QuietStderr() = default;
QuietStderr::~QuietStderr() = default;
#endif

class SdlAudioDevice final : public AudioDevice {
  public:
    explicit SdlAudioDevice(AudioFill fill) : fill_(std::move(fill)) {}
    ~SdlAudioDevice() override {
        if (id_ != 0) {
            SDL_CloseAudioDevice(id_);
        }
    }

    bool open(const std::string& name, int sampleRate) {
        SDL_AudioSpec wanted{};
        wanted.freq = sampleRate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 2;
        wanted.samples = static_cast<Uint16>(kPeriodFrames48k * sampleRate / 48000);
        wanted.callback = &SdlAudioDevice::callback;
        wanted.userdata = this;
        SDL_AudioSpec obtained{};
        // No changes allowed: SDL converts to what the hardware takes.
        QuietStderr quiet;
        id_ = SDL_OpenAudioDevice(name.empty() ? nullptr : name.c_str(), 0, &wanted, &obtained, 0);
        sampleRate_ = sampleRate;
        periodFrames_ = obtained.samples;
        return id_ != 0;
    }

    int sampleRate() const override { return sampleRate_; }
    std::int64_t periodFrames() const override { return periodFrames_; }
    int queuedPeriods() const override { return kQueuedPeriods; }
    void start() override { SDL_PauseAudioDevice(id_, 0); }

  private:
    static void SDLCALL callback(void* self, Uint8* stream, int bytes) {
        static_cast<SdlAudioDevice*>(self)->fill_(reinterpret_cast<std::int16_t*>(stream),
                                                  static_cast<std::size_t>(bytes) / 4);
    }

    AudioFill fill_;
    SDL_AudioDeviceID id_ = 0;
    int sampleRate_ = 0;
    std::int64_t periodFrames_ = 0;
};

}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::start() {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return nullptr;
    }
    return std::unique_ptr<SdlAudio>(new SdlAudio);
}

SdlAudio::~SdlAudio() {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::vector<std::string> SdlAudio::deviceNames() const {
    QuietStderr quiet;
    std::vector<std::string> names;
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
        if (const char* name = SDL_GetAudioDeviceName(i, 0)) {
            names.emplace_back(name);
        }
    }
    return names;
}

std::unique_ptr<AudioDevice> SdlAudio::open(const std::string& deviceName, int sampleRate,
                                            AudioFill fill) const {
    auto device = std::make_unique<SdlAudioDevice>(std::move(fill));
    if (!device->open(deviceName, sampleRate)) {
        return nullptr;
    }
    return device;
}

std::unique_ptr<AudioOutputs> startAudioOutputs() {
    return SdlAudio::start();
}

}  // namespace pc
