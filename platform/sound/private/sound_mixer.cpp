#include "platform/sound/private/sound_mixer.h"

#include <algorithm>

namespace pc {

void SoundMixer::attach(ModulePlayer* player) {
    std::lock_guard lock(renderLock_);
    player_ = player;
    ended_ = false;
    pieceLeft_ = 0;
    std::lock_guard historyLock(historyLock_);
    history_.reset(framesMixed(), player->position());
}

void SoundMixer::detach(const ModulePlayer* player) {
    std::lock_guard lock(renderLock_);
    if (player_ == player) {
        player_ = nullptr;
        pieceLeft_ = 0;
    }
}

bool SoundMixer::setOrder(int order) {
    std::lock_guard lock(renderLock_);
    if (player_ == nullptr || !player_->setOrder(order)) {
        return false;
    }
    ended_ = false;
    // What is left of the piece already rendered is heard first.
    record(framesMixed() + static_cast<std::int64_t>(pieceLeft_), player_->position());
    return true;
}

void SoundMixer::renderPiece() {
    const std::size_t rendered = player_->render(sampleRate_, piece_.data(), kPieceFrames);
    ended_ = rendered < kPieceFrames;
    std::fill(piece_.begin() + static_cast<std::ptrdiff_t>(2 * rendered), piece_.end(),
              std::int16_t{0});
    pieceLeft_ = kPieceFrames;
    if (!ended_) {
        // The player's cursor is now the state of the last frame of the piece. At the end of a
        // song that does not loop it has moved past the end; the last row stays the one heard.
        record(framesMixed() + static_cast<std::int64_t>(kPieceFrames) - 1, player_->position());
    }
}

void SoundMixer::render(std::int16_t* interleaved, std::size_t frames) {
    std::lock_guard lock(renderLock_);
    for (std::size_t done = 0; done < frames;) {
        std::int16_t* out = interleaved + 2 * done;
        if (pieceLeft_ == 0 && (player_ == nullptr || ended_)) {
            std::fill(out, interleaved + 2 * frames, std::int16_t{0});
            framesMixed_.fetch_add(static_cast<std::int64_t>(frames - done),
                                   std::memory_order_acq_rel);
            return;
        }
        if (pieceLeft_ == 0) {
            renderPiece();
        }
        const std::size_t count = std::min(pieceLeft_, frames - done);
        const auto first =
            piece_.begin() + static_cast<std::ptrdiff_t>(2 * (kPieceFrames - pieceLeft_));
        std::copy(first, first + static_cast<std::ptrdiff_t>(2 * count), out);
        pieceLeft_ -= count;
        framesMixed_.fetch_add(static_cast<std::int64_t>(count), std::memory_order_acq_rel);
        done += count;
    }
}

void SoundMixer::mix(std::int64_t frames, AudioSink* sink) {
    constexpr std::int64_t kScratchFrames = 4096;
    scratch_.resize(2 * kScratchFrames);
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
    framesMixed_.fetch_add(static_cast<std::int64_t>(frames), std::memory_order_acq_rel);
}

SongPosition SoundMixer::positionHeard(std::int64_t framesHeard) const {
    std::lock_guard lock(historyLock_);
    return history_.at(framesHeard - 1);
}

void SoundMixer::record(std::int64_t frame, SongPosition position) {
    std::lock_guard lock(historyLock_);
    history_.append(frame, position);
}

}  // namespace pc
