/*
 * Turns a module into a numbered stream of frames. Rendering goes through a fixed-size piece
 * buffer that is refilled when empty and drained across requests of whatever size, then any fade
 * is added on top and the frame counter moves on. Each full piece leaves a position in the history
 * under its last frame's number, which is how a count of heard frames becomes a song position.
 * Where both locks are needed, the render lock is taken first; keep that order, or threads could
 * deadlock.
 */
#include "platform/sound/private/sound_mixer.h"

#include <algorithm>

namespace pc {

// `player` must not be null. A module still attached is replaced without a fade, and the rest of
// its piece is dropped.
void SoundMixer::attach(ModulePlayer* player) {
    std::lock_guard lock(renderLock_);
    player_ = player;
    player_->setHeard(heard_);
    ended_ = false;
    pieceLeft_ = 0;
    std::lock_guard historyLock(historyLock_);
    // Earlier entries are gone, so frames still queued from before now report the new module's
    // position.
    history_.reset(framesMixed(), player->position());
}

void SoundMixer::detach(const ModulePlayer* player) {
    std::lock_guard lock(renderLock_);
    if (player_ != player) {
        return;
    }
    // At 48 kHz this is 48000 * 20 / 1000 = 960 frames.
    const auto fadeFrames = static_cast<std::size_t>(sampleRate_) * kFadeMilliseconds / 1000;
    std::vector<std::int16_t> fade(2 * fadeFrames);
    // Starts with what is left of the current piece, so the fade continues from the last frame
    // sent. No positions are recorded, as these frames overlay the stream instead of extending it.
    renderModule(fade.data(), fadeFrames, 0, false);
    // Frame j keeps (n - j) / n of its level: the last one 1/n, then silence.
    const auto n = static_cast<std::int32_t>(fadeFrames);
    for (std::size_t i = 0; i < fade.size(); ++i) {
        const auto j = static_cast<std::int32_t>(i / 2);
        fade[i] = static_cast<std::int16_t>(fade[i] * (n - j) / n);
    }
    // Whatever is left of an earlier fade is heard over this one.
    addFade(fade.data(), fadeFrames);
    // Replaced only now, because addFade has just read the old fade from `fadeDone_` on.
    fade_ = std::move(fade);
    fadeDone_ = 0;
    player_ = nullptr;
    pieceLeft_ = 0;
}

void SoundMixer::setHeard(bool heard) {
    std::lock_guard lock(renderLock_);
    heard_ = heard;
    if (player_ != nullptr) {
        player_->setHeard(heard);
    }
}

std::int64_t SoundMixer::fadeEnd() {
    std::lock_guard lock(renderLock_);
    return framesMixed() + static_cast<std::int64_t>(fade_.size() / 2 - fadeDone_);
}

bool SoundMixer::setOrder(int order) {
    std::lock_guard lock(renderLock_);
    if (player_ == nullptr || !player_->setOrder(order)) {
        return false;
    }
    // Without this, a song that had run out would stay silent after the jump.
    ended_ = false;
    // What is left of the piece already rendered is heard first.
    record(framesMixed() + static_cast<std::int64_t>(pieceLeft_), player_->position());
    return true;
}

void SoundMixer::renderPiece(std::int64_t firstFrame, bool recordPositions) {
    const std::size_t rendered = player_->render(sampleRate_, piece_.data(), kPieceFrames);
    // A short read marks the end. The zeroed tail still makes a full piece, so the last frames are
    // played before silence takes over.
    ended_ = rendered < kPieceFrames;
    std::fill(piece_.begin() + static_cast<std::ptrdiff_t>(2 * rendered), piece_.end(),
              std::int16_t{0});
    pieceLeft_ = kPieceFrames;
    if (!ended_ && recordPositions) {
        // The player's cursor is now the state of the last frame of the piece. At the end of a
        // song that does not loop it has moved past the end; the last row stays the one heard.
        record(firstFrame + static_cast<std::int64_t>(kPieceFrames) - 1, player_->position());
    }
}

void SoundMixer::renderModule(std::int16_t* out, std::size_t frames, std::int64_t firstFrame,
                              bool recordPositions) {
    for (std::size_t done = 0; done < frames;) {
        if (pieceLeft_ == 0 && (player_ == nullptr || ended_)) {
            std::fill(out + 2 * done, out + 2 * frames, std::int16_t{0});
            return;
        }
        if (pieceLeft_ == 0) {
            renderPiece(firstFrame + static_cast<std::int64_t>(done), recordPositions);
        }
        // A request for 100 frames takes 64 from one piece and 36 from the next; the 28 left open
        // the following request.
        const std::size_t count = std::min(pieceLeft_, frames - done);
        const auto first =
            piece_.begin() + static_cast<std::ptrdiff_t>(2 * (kPieceFrames - pieceLeft_));
        std::copy(first, first + static_cast<std::ptrdiff_t>(2 * count), out + 2 * done);
        pieceLeft_ -= count;
        done += count;
    }
}

void SoundMixer::addFade(std::int16_t* out, std::size_t frames) {
    const std::size_t count = std::min(frames, fade_.size() / 2 - fadeDone_);
    const std::int16_t* fade = fade_.data() + 2 * fadeDone_;
    for (std::size_t i = 0; i < 2 * count; ++i) {
        // The sum is formed as an int and clamped, so 30000 + 5000 gives 32767 instead of wrapping
        // to a negative sample.
        out[i] = static_cast<std::int16_t>(std::clamp(out[i] + fade[i], -32768, 32767));
    }
    fadeDone_ += count;
}

void SoundMixer::render(std::int16_t* interleaved, std::size_t frames) {
    std::lock_guard lock(renderLock_);
    renderModule(interleaved, frames, framesMixed(), true);
    addFade(interleaved, frames);
    // Advanced last and under the render lock, so the numbering above starts at this block's first
    // frame.
    framesMixed_.fetch_add(static_cast<std::int64_t>(frames), std::memory_order_acq_rel);
}

void SoundMixer::mix(std::int64_t frames, AudioSink* sink) {
    constexpr std::int64_t kScratchFrames = 4096;
    scratch_.resize(2 * kScratchFrames);
    // The render lock is released between chunks, letting attach or setOrder in. 10000 frames go
    // as 4096, 4096 and 1808; zero or a negative count mixes nothing.
    for (std::int64_t left = frames; left > 0;) {
        const auto count = static_cast<std::size_t>(std::min(left, kScratchFrames));
        render(scratch_.data(), count);
        if (sink != nullptr) {
            sink->write(scratch_.data(), count);
        }
        left -= static_cast<std::int64_t>(count);
    }
}

void SoundMixer::renderSilence(std::int16_t* interleaved, std::size_t frames) {
    std::lock_guard lock(renderLock_);
    std::fill(interleaved, interleaved + 2 * frames, std::int16_t{0});
    // The silence is counted too, so later positions are recorded at their true place in the
    // stream.
    framesMixed_.fetch_add(static_cast<std::int64_t>(frames), std::memory_order_acq_rel);
}

SongPosition SoundMixer::positionHeard(std::int64_t framesHeard) const {
    std::lock_guard lock(historyLock_);
    // After 64 frames heard, the last one is number 63, where the first piece's position was
    // recorded. With none heard the lookup is for -1 and yields the oldest entry.
    return history_.at(framesHeard - 1);
}

void SoundMixer::record(std::int64_t frame, SongPosition position) {
    std::lock_guard lock(historyLock_);
    history_.append(frame, position);
}

}  // namespace pc
