// The sound kit's mixer: renders the playing module (or silence) into the output stream and
// keeps the timeline of song positions by output frame, so the play status can report what is
// heard rather than what is being mixed.
//
// Threads: one output thread renders (the audio device's callback, the kit's silent real-time
// thread, or the program's thread on the virtual clock); the program's thread attaches, detaches
// and repositions the module. libopenmpt is not thread-safe, so both hold the render lock, which
// a render holds for at most one device buffer. Position queries take only the history lock,
// held for a lookup or an append.
#pragma once

#include "platform/sound/private/internals_guard.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/sound/audio_sink.h"

#include "platform/sound/private/module_player.h"
#include "platform/sound/private/position_history.h"

namespace pc {

class SoundMixer {
  public:
    // The module is always rendered in reads of this many frames, whatever the outputs ask for, and
    // its position is recorded after each: the timeline is exact at piece ends, within 1.3 ms at 48
    // kHz elsewhere. libopenmpt's last bit depends on how a rendering is split into reads, so fixed
    // pieces also make the audio the same for every device period and frame rate.
    static constexpr std::size_t kPieceFrames = 64;

    explicit SoundMixer(int sampleRate) : sampleRate_(sampleRate) {}
    int sampleRate() const { return sampleRate_; }

    // A stopped module fades out over this long instead of stopping dead, which is heard as a
    // click: its next frames are rendered at once, falling linearly to silence, and mixed over
    // what follows. The module keeps its full level for as long as it plays.
    static constexpr int kFadeMilliseconds = 20;

    // The module plays from its current position with the next frame mixed. Not owned.
    void attach(ModulePlayer* player);
    // The module stops, fading out; silence follows. No-op unless `player` is attached. The
    // player may be freed as soon as this returns.
    void detach(const ModulePlayer* player);
    // The frame of the output stream by which every fade begun so far has been mixed.
    std::int64_t fadeEnd();
    bool setOrder(int order);

    // Appends `frames` interleaved stereo frames of the module (silence when none plays or the
    // song has ended) to the output stream.
    void render(std::int16_t* interleaved, std::size_t frames);
    // Renders `frames` more frames, handing them to `sink` (may be null); mixUpTo until
    // `totalFrames` have been mixed in all. For the outputs that mix without a device.
    void mix(std::int64_t frames, AudioSink* sink);
    void mixUpTo(std::int64_t totalFrames, AudioSink* sink) {
        mix(totalFrames - framesMixed(), sink);
    }
    // False once nothing takes the stream's samples (no device, no sink): the modules are then
    // mixed cheaply (ModulePlayer::setHeard), their positions unchanged.
    void setHeard(bool heard);

    // Appends silence; the module holds still.
    void renderSilence(std::int16_t* interleaved, std::size_t frames);

    // Frames appended to the output stream so far.
    std::int64_t framesMixed() const { return framesMixed_.load(std::memory_order_acquire); }
    // The song position of the sound once `framesHeard` frames of the stream have been heard.
    SongPosition positionHeard(std::int64_t framesHeard) const;

  private:
    // Copies the module's next `frames` frames (the piece under way, then new pieces; silence
    // once the song has ended) to `out`; the first is frame `firstFrame` of the output stream.
    // A rendering ahead of the stream (the fade) records no positions.
    void renderModule(std::int16_t* out, std::size_t frames, std::int64_t firstFrame,
                      bool recordPositions);
    void renderPiece(std::int64_t firstFrame, bool recordPositions);
    void addFade(std::int16_t* out, std::size_t frames);
    void record(std::int64_t frame, SongPosition position);

    const int sampleRate_;
    std::mutex renderLock_;
    ModulePlayer* player_ = nullptr;
    bool heard_ = true;
    bool ended_ = false;
    std::array<std::int16_t, 2 * kPieceFrames> piece_{};
    std::size_t pieceLeft_ = 0;       // frames of `piece_` not yet appended to the stream
    std::vector<std::int16_t> fade_;  // the stopped module's fade-out, interleaved
    std::size_t fadeDone_ = 0;        // frames of it mixed
    std::atomic<std::int64_t> framesMixed_{0};
    mutable std::mutex historyLock_;
    PositionHistory history_;
    std::vector<std::int16_t> scratch_;
};

}  // namespace pc
