#include "platform/sound/sound_setup.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace {

struct ScriptedConsole {
    std::deque<std::uint8_t> keys;
    std::string shown;
    // Both callbacks capture this, so the ScriptedConsole must outlive the console it hands out.
    pc::SetupConsole console() {
        return {[this](std::string_view text) { shown += text; },
                [this]() -> std::uint8_t {
                    if (keys.empty()) {
                        // Answering Escape, which accepts the default, lets a screen that reads
                        // too much finish instead of popping an empty queue.
                        ADD_FAILURE() << "the set-up screen read more keys than were typed";
                        return 27;
                    }
                    const std::uint8_t key = keys.front();
                    keys.pop_front();
                    return key;
                }};
    }
};

const std::vector<std::string> kDevices{"Speakers", "Headphones"};

TEST(SoundSetup, AnswersPickDeviceAndRate) {
    struct Case {
        std::string keys;
        bool silent;
        std::string device;
        int rate;
    };
    // In "32", 3 is Headphones, since 1 is the default output, and 2 is the second rate, 44100.
    const Case cases[] = {
        {"\r\r", false, "", 48000},
        {"\x1b\x1b", false, "", 48000},
        {"11", false, "", 22050},
        {"32", false, "Headphones", 44100},
        {"2\r", false, "Speakers", 48000},
        {"0", true, "", 48000},
        {"x9-2a4z3", false, "Speakers", 48000},  // keys that pick nothing are ignored
    };
    for (const Case& c : cases) {
        ScriptedConsole console;
        console.keys.assign(c.keys.begin(), c.keys.end());
        const pc::OutputChoice choice = pc::runSetupScreen(kDevices, true, console.console());
        EXPECT_EQ(choice.silent, c.silent) << c.keys;
        EXPECT_EQ(choice.deviceName, c.device) << c.keys;
        EXPECT_EQ(choice.sampleRate, c.rate) << c.keys;
        EXPECT_TRUE(console.keys.empty()) << c.keys;
    }
}

TEST(SoundSetup, ListsTheDevicesAndTheRates) {
    ScriptedConsole console;
    console.keys = {'\r', '\r'};
    pc::runSetupScreen(kDevices, true, console.console());
    for (const char* text : {"1  default output", "2  Speakers", "3  Headphones", "0  no sound",
                             "22050 Hz", "44100 Hz", "48000 Hz"}) {
        EXPECT_NE(console.shown.find(text), std::string::npos) << text;
    }
}

TEST(SoundSetup, RateIsNotAskedWhenItIsFixed) {
    ScriptedConsole console;
    console.keys = {'3'};
    const pc::OutputChoice choice = pc::runSetupScreen(kDevices, false, console.console());
    EXPECT_EQ(choice.deviceName, "Headphones");
    EXPECT_EQ(choice.sampleRate, 48000);
    EXPECT_EQ(console.shown.find("Hz"), std::string::npos);
}

TEST(SoundSetup, WithoutDevicesOffersDefaultAndNoSound) {
    ScriptedConsole console;
    // With no devices listed only 1 and 0 mean anything, so 2 is skipped.
    console.keys = {'2', '0'};
    EXPECT_TRUE(pc::runSetupScreen({}, false, console.console()).silent);
}

}  // namespace

TEST(SoundSetup, TheOneOutputIsListedOnceUnderItsOwnName) {
    ScriptedConsole console;
    console.keys = {'\r'};
    const pc::OutputChoice choice =
        pc::runSetupScreen({}, false, console.console(), "the browser's sound output");
    EXPECT_FALSE(choice.silent);
    EXPECT_EQ(choice.deviceName, "");
    EXPECT_NE(console.shown.find("1  the browser's sound output\n  0  no sound\n"),
              std::string::npos)
        << console.shown;
    EXPECT_EQ(console.shown.find("default output"), std::string::npos);
}
