// One loaded XM module and its playback cursor, on libopenmpt. Not thread-safe (neither is
// libopenmpt's module): one thread at a time renders or changes it; the sound mixer serialises.
#pragma once

#include "platform/sound/private/internals_guard.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace pc {

// Where the player's cursor is: the state of the last frame rendered.
struct SongPosition {
    std::int32_t order = 0;  // song position (index into the order list)
    std::int32_t pattern = 0;
    std::int32_t row = 0;
    friend bool operator==(const SongPosition&, const SongPosition&) = default;
};

class ModulePlayer {
  public:
    // Mixing settings, fixed so that renderings are reproducible: no dither on 16-bit output,
    // libopenmpt's default interpolation and full stereo separation, samples synchronised on
    // seeks.
    static constexpr int kInterpolationFilterLength = 8;
    static constexpr int kStereoSeparationPercent = 100;

    // Null when the bytes are not a module libopenmpt can play; std::bad_alloc when the memory
    // to play them cannot be had.
    static std::unique_ptr<ModulePlayer> fromBytes(std::span<const std::uint8_t> bytes);
    ~ModulePlayer();
    ModulePlayer(const ModulePlayer&) = delete;
    ModulePlayer& operator=(const ModulePlayer&) = delete;

    // Looping: the song repeats from its restart position for ever; otherwise it ends.
    void setLooping(bool looping);
    int orderCount() const;
    // Jumps to row 0 of song position `order`; false when there is no such position.
    bool setOrder(int order);
    // Renders up to `frames` interleaved stereo frames; fewer (0) once a song that does not loop
    // has ended.
    std::size_t render(int sampleRate, std::int16_t* interleaved, std::size_t frames);
    // Unheard, the module is mixed by the cheapest interpolation, a fraction of the work: its song
    // positions are those of the full mix, and its samples go nowhere.
    void setHeard(bool heard);
    SongPosition position() const;

  private:
    struct Impl;
    explicit ModulePlayer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace pc
