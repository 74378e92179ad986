// The kit's output on the real clock. The module follows host steady time whatever the audio
// device does:
// - with a device, the device's thread mixes one period per callback; if it pulls faster than
//   real time (SDL's dummy driver runs about 7% fast) it gets silence beyond a margin, so the
//   song does not run ahead of the clock;
// - without one (none found, "no sound", DEMO_AUDIO=none), or once an opened device has stopped
//   calling for data (SDL may open ALSA on a machine without a sound card), the kit's own pacing
//   thread mixes in real time and discards (or captures) the result, so every cue still comes.
// The pacing thread wakes every few milliseconds; it is also the device's watchdog.
#pragma once

#include "platform/sound/private/internals_guard.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/sound/audio_device.h"
#include "platform/sound/audio_sink.h"
#include "platform/sound/private/device_queue.h"
#include "platform/sound/private/sound_mixer.h"

namespace pc {

class RealTimeOutput {
  public:
    static constexpr std::int64_t kPacingNanoseconds = 5'000'000;
    // A device silent for this long is given up.
    static constexpr std::int64_t kStallNanoseconds = 500'000'000;

    // `openDevice` may be empty or fail: the output is then silent from the start. `sink` (may
    // be null) receives what is heard. The stream's frame 0 is due at `startNanoseconds` of host
    // steady time: the machine's power-on, so that a silent stream and its capture keep the
    // platform clock's time.
    RealTimeOutput(SoundMixer& mixer, AudioSink* sink, const AudioDeviceOpener& openDevice,
                   std::int64_t startNanoseconds);
    ~RealTimeOutput();  // device closed, thread stopped
    RealTimeOutput(const RealTimeOutput&) = delete;
    RealTimeOutput& operator=(const RealTimeOutput&) = delete;

    // A device is playing (it was opened and has not stalled).
    bool playsOnDevice() const { return deviceLive_.load(std::memory_order_acquire); }
    // Frames of the mixer's stream heard: with a device, by now; without one, all that is due by
    // `atNanoseconds` of host steady time (not past now), mixed here when the pacing thread has
    // not yet done so.
    std::int64_t framesHeard(std::int64_t atNanoseconds);
    // Without a device, the stream mixed on (silence where nothing plays) to all that is due by
    // `untilNanoseconds`, ahead of time if need be; with one, nothing.
    void mixSilenceTo(std::int64_t untilNanoseconds);

  private:
    void fill(std::int16_t* interleaved, std::size_t frames);
    void pace();
    std::int64_t framesDue(std::int64_t nowNanoseconds) const;

    SoundMixer& mixer_;
    AudioSink* const sink_;
    const std::int64_t startNanoseconds_;
    std::int64_t aheadAllowance_ = 0;
    std::unique_ptr<CallbackQueue> queue_;
    std::mutex fillLock_;
    std::atomic<bool> deviceLive_{false};
    std::atomic<std::int64_t> lastCallbackNanoseconds_;
    // Frames of the stream that carry the module (the rest is the fast device's silence): the
    // module keeps to real time by these.
    std::atomic<std::int64_t> audibleFrames_{0};
    std::mutex paceLock_;
    std::condition_variable paceWake_;
    bool stopping_ = false;
    std::unique_ptr<AudioDevice> device_;
    std::thread pacer_;
};

}  // namespace pc
