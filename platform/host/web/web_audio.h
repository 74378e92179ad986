// The page's audio output: an AudioWorklet that plays from a ring buffer in the program's shared
// memory, which the device's own thread keeps filled one period at a time, as SDL's audio thread
// does natively. The worklet counts the frames it played and the render quanta it found the ring
// short (underruns) where the page can read them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/sound/audio_device.h"

namespace pc {

class WebAudio final : public AudioOutputs {
  public:
    // The browser's own output is the one there is.
    std::vector<std::string> deviceNames() const override { return {}; }
    std::string defaultDeviceName() const override { return "the browser's sound output"; }
    std::unique_ptr<AudioDevice> open(const std::string& deviceName, int sampleRate,
                                      AudioFill fill) const override;
};

}  // namespace pc
