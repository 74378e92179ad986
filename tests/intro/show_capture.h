// A captured run of the show as the tests read it: its frames, the pictures the program reads,
// the module's row times, and the first frame that shows each of the timeline's cues.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "intro/frame_buffer.h"
#include "platform/video/picture.h"
#include "tests/support/temp_folder.h"

namespace intro::test {

inline constexpr int kFramesPerSecond = 70;
inline constexpr Pixel kColor = 0xFFFFFF;

// The time at which the module reaches (position, row), by libopenmpt's own timing, from its
// start.
double rowSeconds(int position, int row);
// The frame at which the module reaches (position, row), the module starting at time 0.
int cueFrame(int position, int row);

// The pictures as the program should read them from the data folder.
struct Pictures {
    Pictures();
    std::vector<Pixel> background = std::vector<Pixel>(kScreenPixels);
    std::vector<Pixel> finalPicture = std::vector<Pixel>(kScreenPixels);
    std::array<std::vector<std::uint8_t>, 3> words{std::vector<std::uint8_t>(25600),
                                                   std::vector<std::uint8_t>(25600),
                                                   std::vector<std::uint8_t>(25600)};
    std::vector<std::uint8_t> banner = std::vector<std::uint8_t>(51200);
    std::vector<std::uint8_t> fullGrey = std::vector<std::uint8_t>(kScreenPixels);
};

class Capture {
  public:
    explicit Capture(const test_support::TempFolder& folder);
    int count() const { return count_; }
    pc::Picture frame(int n) const;
    // The first frame from `from` on that satisfies `test`, or -1.
    int find(int from, const std::function<bool(const pc::Picture&)>& test) const;

  private:
    std::filesystem::path folder_;
    int count_;
};

bool shows(const pc::Picture& screen, const std::vector<Pixel>& expected);
bool blackAbove(const pc::Picture& screen, int rows);
// A pixel the full grey picture draws, bright enough to tell from the tunnel under it.
int pixelOfGrey(const Pictures& pictures);
bool white(const pc::Picture& screen);

// A cue of the timeline and the first frame of the capture that shows it (-1: none).
struct CueShown {
    const char* name;
    int position;
    int row;
    int frame;
};
// The cues in their order, each looked for from a few frames before its row's frame (the module
// starting `musicStartSeconds` after the capture's frame 0) and after the cue before.
std::vector<CueShown> cuesShown(const Capture& capture, const Pictures& pictures,
                                double musicStartSeconds = 0.0);

}  // namespace intro::test
