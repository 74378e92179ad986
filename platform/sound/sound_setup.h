// The kit's interactive set-up screen: a short dialogue on the PC's console that picks the
// output device (or no sound) and the mixing rate. Shown only when someone can answer it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

struct OutputChoice {
    static constexpr int kDefaultSampleRate = 48000;
    bool silent = false;
    std::string deviceName;  // empty: the default device
    int sampleRate = kDefaultSampleRate;
};

struct SetupConsole {
    std::function<void(std::string_view)> print;
    std::function<std::uint8_t()> readKey;  // waits, no echo
};

inline constexpr int kSetupSampleRates[] = {22050, 44100, 48000};

// Asks for the device (the default one, listed as `defaultDevice`, each of `devices`, or no
// sound) and, when `askRate`, the mixing rate. Enter or Esc takes the default of a question.
OutputChoice runSetupScreen(const std::vector<std::string>& devices, bool askRate,
                            const SetupConsole& console,
                            std::string_view defaultDevice = "default output");

}  // namespace pc
