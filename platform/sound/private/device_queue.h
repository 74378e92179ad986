// How much of the mixed stream has been heard: the mixer runs ahead of the speaker by what is
// queued in SDL and in the device. The play status looks up the song position of the frame
// being heard, so pictures cued on rows land on the beat.
#pragma once

#include "platform/sound/private/internals_guard.h"

#include <cstdint>
#include <mutex>

namespace pc {

// An audio device fed by a callback that fills one period at a time. When a callback starts,
// the device still holds `queuedPeriods` periods ahead of the speaker; from then on the speaker
// moves through the stream at the sample rate. Between callbacks the estimate advances with
// steady time, never beyond what was mixed and never backwards. Its error is the error of the
// assumed queue depth: at most a period when the device holds one or two.
class CallbackQueue {
  public:
    CallbackQueue(int sampleRate, std::int64_t periodFrames, int queuedPeriods);

    // The callback is about to mix a period; `framesMixed` frames were mixed before it.
    void callbackStarted(std::int64_t nowNanoseconds, std::int64_t framesMixed);
    // Frames of the stream heard by `nowNanoseconds` (steady time), of `framesMixed` mixed.
    std::int64_t framesHeard(std::int64_t framesMixed, std::int64_t nowNanoseconds);

  private:
    const int sampleRate_;
    const std::int64_t queuedFrames_;
    std::mutex lock_;
    bool started_ = false;
    std::int64_t callbackNanoseconds_ = 0;
    std::int64_t framesBeforeCallback_ = 0;
    std::int64_t lastHeard_ = 0;
};

}  // namespace pc
