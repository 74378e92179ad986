// The host's audio output through SDL2. Only this file's implementation sees SDL's audio API.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/sound/audio_device.h"

namespace pc {

// SDL's audio subsystem, initialised for the lifetime of the object.
class SdlAudio final : public AudioOutputs {
  public:
    // Null when SDL has no audio driver at all.
    static std::unique_ptr<SdlAudio> start();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    std::vector<std::string> deviceNames() const override;
    std::unique_ptr<AudioDevice> open(const std::string& deviceName, int sampleRate,
                                      AudioFill fill) const override;

  private:
    SdlAudio() = default;
};

}  // namespace pc
