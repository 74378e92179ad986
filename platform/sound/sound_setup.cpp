#include "platform/sound/sound_setup.h"

#include <algorithm>
#include <string>

namespace pc {
namespace {

constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kEsc = 27;
// Keys 1 to 9 pick an entry; the default device takes 1, so up to 8 named devices are listed.
constexpr std::size_t kMaxListedDevices = 8;

// Lists `entries` as 1, 2, ... and, with `zeroEntry`, 0; returns the number of the entry picked.
int ask(const SetupConsole& console, std::string_view title,
        const std::vector<std::string>& entries, std::string_view zeroEntry, int defaultNumber) {
    std::string text = std::string(title) + ":\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        text += "  " + std::to_string(i + 1) + "  " + entries[i] + "\n";
    }
    if (!zeroEntry.empty()) {
        text += "  0  " + std::string(zeroEntry) + "\n";
    }
    text += "Choice [" + std::to_string(defaultNumber) + "]: ";
    console.print(text);
    const int lowest = zeroEntry.empty() ? 1 : 0;
    const int highest = static_cast<int>(entries.size());
    for (;;) {
        const std::uint8_t key = console.readKey();
        int number = defaultNumber;
        if (key != kEnter && key != kEsc) {
            // Key '3' is 51 - 48 = 3. Other keys fall outside the range, as a space gives -16, and
            // are passed over without a new prompt.
            number = key - '0';
            if (number < lowest || number > highest) {
                continue;
            }
        }
        // readKey does not echo, so the number is shown here, also when Enter or Esc took the
        // default.
        console.print(std::to_string(number) + "\n\n");
        return number;
    }
}

}  // namespace

OutputChoice runSetupScreen(const std::vector<std::string>& devices, bool askRate,
                            const SetupConsole& console, std::string_view defaultDevice) {
    console.print("Sound set-up\n\n");
    std::vector<std::string> entries{std::string(defaultDevice)};
    const std::size_t listed = std::min(devices.size(), kMaxListedDevices);
    entries.insert(entries.end(), devices.begin(), devices.begin() + static_cast<long>(listed));
    OutputChoice choice;
    const int device = ask(console, "Output device", entries, "no sound", 1);
    if (device == 0) {
        choice.silent = true;
        return choice;
    }
    if (device > 1) {
        choice.deviceName = entries[static_cast<std::size_t>(device - 1)];
    }
    if (askRate) {
        std::vector<std::string> rates;
        int defaultNumber = 1;
        for (int rate : kSetupSampleRates) {
            rates.push_back(std::to_string(rate) + " Hz");
            if (rate == OutputChoice::kDefaultSampleRate) {
                defaultNumber = static_cast<int>(rates.size());
            }
        }
        const int rate = ask(console, "Mixing rate", rates, "", defaultNumber);
        choice.sampleRate = kSetupSampleRates[rate - 1];
    }
    return choice;
}

}  // namespace pc
