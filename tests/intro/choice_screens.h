// How the screen of each menu choice shows a drawn 320 x 200 frame, for the tests that compare
// what a choice's monitor shows with what was drawn.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>

#include "platform/video/picture.h"

namespace intro::test {

struct ChoiceScreen {
    int choice;
    int scale;                 // 2: every drawn pixel shows as 2 x 2 (640 x 400)
    std::array<int, 3> error;  // the largest difference allowed in red, green, blue
    bool grey;                 // the VGA mode: (blue + green + red) >> 4 through the grey DAC
};

void PrintTo(const ChoiceScreen& screen, std::ostream* os);
// "Choice1" to "Choice5", for test names.
std::string choiceName(const testing::TestParamInfo<ChoiceScreen>& info);

// 5:6:5 keeps the top 5, 6 and 5 bits of each channel.
inline constexpr std::array<ChoiceScreen, 5> kChoiceScreens{{{1, 1, {0, 0, 0}, false},
                                                             {2, 1, {7, 3, 7}, false},
                                                             {3, 2, {0, 0, 0}, false},
                                                             {4, 2, {7, 3, 7}, false},
                                                             {5, 1, {0, 0, 0}, true}}};

// Where `screen` does not show the 320 x 200 pixels `drawn` (00RRGGBBh, byte 3 ignored) as the
// choice's mode must: the first wrong size or channel, described; empty when it shows them.
std::string firstMismatch(const pc::Picture& screen, std::span<const std::uint32_t> drawn,
                          const ChoiceScreen& format);

}  // namespace intro::test
