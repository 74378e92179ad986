/*
 * Compares a shown picture with the drawn frame, channel by channel, under the scale, tolerances
 * and grey rule of one menu choice. It stops at the first difference, and an empty string means a
 * match. The other functions label googletest's parameters.
 */
#include "tests/intro/choice_screens.h"

#include <cstdlib>
#include <sstream>

namespace intro::test {

namespace {

int channel(std::uint32_t pixel, int shift) {
    return static_cast<int>(pixel >> shift & 0xFF);
}

// A 6-bit DAC value as the monitor shows it: its top bits repeated below it.
int dacLevel(int value) {
    // 63 gives 252 | 3 = 255, so the brightest value reaches full white.
    return value << 2 | value >> 4;
}

}  // namespace

void PrintTo(const ChoiceScreen& screen, std::ostream* os) {
    *os << "choice " << screen.choice;
}

std::string choiceName(const testing::TestParamInfo<ChoiceScreen>& info) {
    return "Choice" + std::to_string(info.param.choice);
}

std::string firstMismatch(const pc::Picture& screen, std::span<const std::uint32_t> drawn,
                          const ChoiceScreen& format) {
    constexpr int kWidth = 320;
    constexpr int kHeight = 200;
    std::ostringstream text;
    // Only a screen of this size keeps the index into the drawn pixels within 320 x 200.
    if (screen.width != kWidth * format.scale || screen.height != kHeight * format.scale) {
        text << "screen of " << screen.width << " x " << screen.height;
        return text.str();
    }
    for (int y = 0; y < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x) {
            // At scale 2 the shown pixel (5, 3) comes from column 2 of row 1, drawn[322].
            const std::uint32_t pixel = drawn[y / format.scale * kWidth + x / format.scale];
            const std::uint32_t shown = screen.at(x, y);
            // White sums to 765; 765 >> 4 = 47, which the DAC shows as 190.
            const int grey =
                dacLevel((channel(pixel, 0) + channel(pixel, 8) + channel(pixel, 16)) >> 4);
            for (int i = 0; i < 3; ++i) {
                const int shift = 16 - 8 * i;
                const int expected = format.grey ? grey : channel(pixel, shift);
                if (std::abs(channel(shown, shift) - expected) > format.error[i]) {
                    text << "channel " << i << " at (" << x << ", " << y << "): drawn " << std::hex
                         << pixel << ", shown " << shown;
                    return text.str();
                }
            }
        }
    }
    return {};
}

}  // namespace intro::test
