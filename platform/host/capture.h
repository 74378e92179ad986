// Capture of what the PC shows and plays: DIR/frame-NNNNNN.png for every presented frame (the
// decoded screen at the mode's own size) and DIR/audio.wav for all the sound that would have
// been heard (16-bit stereo).
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/machine/frame_sink.h"
#include "platform/sound/audio_sink.h"
#include "platform/video/picture.h"

namespace pc {

class Capture final : public FrameSink, public AudioSink {
  public:
    // Creates the folder if needed. `sampleRate` is the rate of the audio fed to appendAudio.
    Capture(std::string folder, int sampleRate);
    ~Capture() override;  // finishes audio.wav (header sizes)
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    void writeFrame(const Picture& screen) override;
    // Appends `frames` interleaved stereo frames. Thread-safe against writeFrame.
    void write(const std::int16_t* interleaved, std::size_t frames) override;
    // Appends silence until the audio holds `frames` frames.
    void extendAudioTo(std::int64_t frames);

    int sampleRate() const { return sampleRate_; }

  private:
    std::string folder_;
    int sampleRate_;
    int frameNumber_ = 0;
    std::FILE* audio_ = nullptr;
    std::uint64_t audioFrames_ = 0;
    std::mutex audioMutex_;  // the sound thread appends while the main thread writes frames
};

// Writes an RGB PNG of the picture; false on failure.
bool writePng(const std::string& path, const Picture& picture);

}  // namespace pc
