// The host's audio output through SDL2. Only this file's implementation sees SDL's audio API.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audio_device.h"

namespace pc {

// SDL's audio subsystem, initialised for the lifetime of the object.
class SdlAudio {
  public:
    // Null when SDL has no audio driver at all.
    static std::unique_ptr<SdlAudio> start();
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // The output devices SDL lists, by name.
    std::vector<std::string> deviceNames() const;
    // Opens the named device (empty: the default one) for 16-bit stereo at `sampleRate`.
    std::unique_ptr<AudioDevice> open(const std::string& deviceName, int sampleRate,
                                      AudioFill fill) const;

  private:
    SdlAudio() = default;
};

}  // namespace pc
