// What the sound tests share: libopenmpt's own rendering as the reference, a virtual PC on the
// virtual clock, and the generated module.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine.h"
#include "module_player.h"

namespace soundtest {

// libopenmpt's rendering of a module with the kit's settings, straight from the library, read
// in the kit's pieces.
class Reference {
  public:
    explicit Reference(const std::vector<std::uint8_t>& bytes);
    ~Reference();
    void setOrder(int order);
    // The next `frames` frames (a whole number of pieces), interleaved stereo.
    std::vector<std::int16_t> render(std::size_t frames);
    // The position once `frames` frames have been heard since play began: libopenmpt's cursor
    // after the last whole piece.
    pc::SongPosition positionAfter(std::int64_t frames);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::int64_t rendered_ = 0;
};

// A headless PC on the virtual clock at 70 frames a second, capturing to `captureFolder` if set.
std::unique_ptr<pc::Machine> virtualMachine(const std::string& captureFolder = "");
// A headless PC on the real clock, capturing to `captureFolder` if set.
std::unique_ptr<pc::Machine> realMachine(pc::AudioKind audio,
                                         const std::string& captureFolder = "");
// Frame boundaries until `seconds` of virtual time have passed since the machine started.
void runFramesUntil(pc::Machine& machine, double seconds);

// build/data/mordune.xm when the data has been generated.
std::optional<std::vector<std::uint8_t>> realModule();

}  // namespace soundtest
