// What the host gives the sound kit: the audio output it can play on and where the audio that is
// heard also goes. A program starts the kit through its own calls (sound_kit.h), so the host
// cannot hand these over at that moment: it puts them in force for the run instead, as the
// machine it builds is in force for the program's DOS calls.
#pragma once

#include <functional>
#include <memory>

#include "platform/sound/audio_device.h"
#include "platform/sound/audio_sink.h"

namespace pc {

struct SoundConnection {
    // Starts the host's audio output; empty, or null from the call, when there is none. Called
    // once, when the kit starts on the real clock with sound wanted.
    std::function<std::unique_ptr<AudioOutputs>()> startOutputs;
    AudioSink* heard = nullptr;   // the capture's audio.wav; null when not capturing
    int heardSampleRate = 0;      // the rate `heard` takes, and so the mixing rate
    bool consoleAnswers = false;  // someone at a terminal can answer the set-up screen
};

// The connection in force while it lives (and none, all empty, otherwise).
class SoundConnectionScope {
  public:
    explicit SoundConnectionScope(SoundConnection connection);
    ~SoundConnectionScope();
    SoundConnectionScope(const SoundConnectionScope&) = delete;
    SoundConnectionScope& operator=(const SoundConnectionScope&) = delete;

  private:
    SoundConnection previous_;
};

const SoundConnection& soundConnection();

}  // namespace pc
