// An audio output device that pulls interleaved 16-bit stereo frames from a fill function on a
// thread of its own, one period at a time, and the host's audio output that opens them. The host
// provides the implementation (platform/host/sdl_audio.h); tests drive the kit's outputs with
// devices of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pc {

using AudioFill = std::function<void(std::int16_t* interleaved, std::size_t frames)>;

class AudioDevice {
  public:
    virtual ~AudioDevice() = default;  // stops the device; no fill runs any more afterwards
    virtual int sampleRate() const = 0;
    virtual std::int64_t periodFrames() const = 0;
    // Periods the device holds ahead of the speaker when it calls for the next one.
    virtual int queuedPeriods() const = 0;
    virtual void start() = 0;
};

// Opens a device that will call `fill`; null when none can be opened.
using AudioDeviceOpener = std::function<std::unique_ptr<AudioDevice>(AudioFill fill)>;

// The host's audio output, started for the lifetime of the object.
class AudioOutputs {
  public:
    virtual ~AudioOutputs() = default;
    // The output devices there are, by name, besides the default one.
    virtual std::vector<std::string> deviceNames() const = 0;
    // How the set-up screen lists the default device.
    virtual std::string defaultDeviceName() const { return "default output"; }
    // Opens the named device (empty: the default one) for 16-bit stereo at `sampleRate`; null
    // when it cannot be opened.
    virtual std::unique_ptr<AudioDevice> open(const std::string& deviceName, int sampleRate,
                                              AudioFill fill) const = 0;
};

}  // namespace pc
