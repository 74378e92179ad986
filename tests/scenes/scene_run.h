// Runs a built scene program as a user would start it, with DEMO_* settings, headless on the
// virtual clock and capturing, and reads back what it captured.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "picture.h"

namespace scenes::test {

// A fresh folder, removed with all it holds.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Runs `program` from DEMO_BIN_DIR in the current folder (the data folder, where the module
// is) with DEMO_DISPLAY=headless, DEMO_AUDIO=none, DEMO_CAPTURE=`capture` and `settings`; any
// other DEMO_* variable of the test's environment is left out. Returns the exit status.
int runScene(const std::string& program, const std::filesystem::path& capture,
             const std::map<std::string, std::string>& settings);

// The captured frames: how many, and frame `index` decoded.
int frameCount(const std::filesystem::path& capture);
std::optional<pc::Picture> readFrame(const std::filesystem::path& capture, int index);

// The interleaved 16-bit samples of a captured audio.wav.
std::vector<std::int16_t> readWav(const std::filesystem::path& path);

}  // namespace scenes::test
