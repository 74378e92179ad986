// The DEMO_* variables: defaults, every variable's accepted values, and the one-line refusal.
#include "platform/machine/settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace pc {
namespace {

constexpr const char* kVariables[] = {
    "DEMO_DISPLAY",    "DEMO_CLOCK",     "DEMO_FPS",       "DEMO_CAPTURE",    "DEMO_KEYS",
    "DEMO_QUIT_AFTER", "DEMO_CARD",      "DEMO_AUDIO",     "DEMO_FULLSCREEN", "DEMO_SCALE",
    "DEMO_GRID",       "DEMO_THREADS",   "DISPLAY",        "WAYLAND_DISPLAY", "DEMO_VIDEO_FD",
    "DEMO_VIDEO_SIZE", "DEMO_VIDEO_FPS", "DEMO_RESOLUTION"};

// Each test starts from an empty environment (as far as the settings are concerned) and leaves
// the process's own environment as it found it.
class SettingsTest : public testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : kVariables) {
            if (const char* value = std::getenv(name)) {
                // Copied into a string before unsetenv(), which may invalidate the pointer
                // getenv() returned. A variable that was not set gets no entry, which is how
                // TearDown knows to leave it unset.
                saved_[name] = value;
            }
            unsetenv(name);
        }
    }
    void TearDown() override {
        // Clears everything first, because a test may have set a variable that did not exist
        // before and so has no saved value to overwrite it.
        for (const char* name : kVariables) {
            unsetenv(name);
        }
        for (const auto& [name, value] : saved_) {
            setenv(name.c_str(), value.c_str(), 1);
        }
    }

    static void set(const char* name, const char* value) { setenv(name, value, 1); }

    // Parses the environment afresh on each call, so a test can change a variable and read again.
    // A refusal is recorded as a failure with its message, and the test goes on with default
    // settings; ASSERT_TRUE cannot be used in a function that returns a value.
    static Settings read() {
        std::string error;
        const std::optional<Settings> settings = settingsFromEnvironment(error);
        EXPECT_TRUE(settings.has_value()) << error;
        return settings.value_or(Settings());
    }

    // The counterpart of read(): fails the test when the environment is accepted, and returns the
    // message for the caller to compare.
    static std::string refusal() {
        std::string error;
        EXPECT_FALSE(settingsFromEnvironment(error).has_value());
        return error;
    }

  private:
    std::map<std::string, std::string> saved_;
};

TEST_F(SettingsTest, DefaultsWithoutADisplay) {
    const Settings settings = read();
    // Follows from SetUp having removed both DISPLAY and WAYLAND_DISPLAY, even when the tests run
    // on a desktop.
    EXPECT_EQ(settings.display, DisplayKind::headless);
    EXPECT_EQ(settings.clock, ClockKind::real);
    EXPECT_EQ(settings.framesPerSecond, 70);
    EXPECT_EQ(settings.captureFolder, "");
    EXPECT_TRUE(settings.keys.empty());
    EXPECT_FALSE(settings.quitAfterSeconds.has_value());
    EXPECT_EQ(settings.card, CardProfile::vbe);
    EXPECT_EQ(settings.audio, AudioKind::automatic);
    EXPECT_FALSE(settings.fullscreen);
    // 0 lies outside the accepted range of 1 to 64, so it can only mean that no scale was given.
    EXPECT_EQ(settings.windowScale, 0);
    EXPECT_EQ(settings.gridColumns, 80);
    // The default depends on the computer running the test, so it is compared with the function
    // and not with a number.
    EXPECT_EQ(settings.threadCount, availableCores());
}

TEST_F(SettingsTest, AWindowByDefaultWhenADisplayIsFound) {
    for (const char* display : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        set(display, display[0] == 'D' ? ":0" : "wayland-0");
        EXPECT_EQ(read().display, DisplayKind::window) << display;
        // Removed again so that the second turn shows WAYLAND_DISPLAY is enough by itself.
        unsetenv(display);
    }
    set("DISPLAY", "");
    // A variable that is set but empty counts as no display.
    EXPECT_EQ(read().display, DisplayKind::headless);
    set("DISPLAY", ":0");
    set("DEMO_DISPLAY", "headless");
    // An explicit DEMO_DISPLAY wins over a display that was found.
    EXPECT_EQ(read().display, DisplayKind::headless);
}

TEST_F(SettingsTest, CaptureRunsOnTheVirtualClockUnlessToldOtherwise) {
    set("DEMO_CAPTURE", "out/run");
    EXPECT_EQ(read().captureFolder, "out/run");
    // Nothing has set DEMO_CLOCK yet, so the capture folder alone changes the default from real to
    // virtual. An explicit clock, set next, wins over that.
    EXPECT_EQ(read().clock, ClockKind::virtual_);
    set("DEMO_CLOCK", "real");
    EXPECT_EQ(read().clock, ClockKind::real);
}

TEST_F(SettingsTest, AnEmptyValueMeansTheDefault) {
    // Covers DISPLAY and WAYLAND_DISPLAY as well, so the display falls back to headless.
    for (const char* name : kVariables) {
        set(name, "");
    }
    const Settings settings = read();
    EXPECT_EQ(settings.display, DisplayKind::headless);
    EXPECT_EQ(settings.framesPerSecond, 70);
    EXPECT_EQ(settings.gridColumns, 80);
    EXPECT_TRUE(settings.captureFolder.empty());
}

// One row of the table below: with the variable set to this value, the settings must be accepted
// and the predicate must hold for them.
struct GoodValue {
    const char* variable;
    const char* value;
    // A std::function, so that each row can carry its own generic lambda; auto& becomes const
    // Settings& in the call.
    std::function<bool(const Settings&)> holds;
};

TEST_F(SettingsTest, AcceptedValues) {
    const GoodValue cases[] = {
        {"DEMO_DISPLAY", "window", [](auto& s) { return s.display == DisplayKind::window; }},
        {"DEMO_DISPLAY", "headless", [](auto& s) { return s.display == DisplayKind::headless; }},
        {"DEMO_CLOCK", "real", [](auto& s) { return s.clock == ClockKind::real; }},
        {"DEMO_CLOCK", "virtual", [](auto& s) { return s.clock == ClockKind::virtual_; }},
        {"DEMO_FPS", "35", [](auto& s) { return s.framesPerSecond == 35; }},
        {"DEMO_FPS", "0", [](auto& s) { return s.framesPerSecond == 0; }},
        {"DEMO_FPS", "1000", [](auto& s) { return s.framesPerSecond == 1000; }},
        {"DEMO_QUIT_AFTER", "2.5", [](auto& s) { return s.quitAfterSeconds == 2.5; }},
        {"DEMO_QUIT_AFTER", "0", [](auto& s) { return s.quitAfterSeconds == 0.0; }},
        {"DEMO_QUIT_AFTER", "40", [](auto& s) { return s.quitAfterSeconds == 40.0; }},
        {"DEMO_QUIT_AFTER", "1e9", [](auto& s) { return s.quitAfterSeconds == 1e9; }},
        {"DEMO_CARD", "vbe", [](auto& s) { return s.card == CardProfile::vbe; }},
        {"DEMO_CARD", "vga", [](auto& s) { return s.card == CardProfile::vga; }},
        {"DEMO_CARD", "vbe-no32", [](auto& s) { return s.card == CardProfile::vbeNo32; }},
        {"DEMO_CARD", "vbe-16", [](auto& s) { return s.card == CardProfile::vbe16; }},
        {"DEMO_CARD", "vbe-555", [](auto& s) { return s.card == CardProfile::vbe555; }},
        {"DEMO_CARD", "vbe-nolfb", [](auto& s) { return s.card == CardProfile::vbeNoLfb; }},
        {"DEMO_CARD", "vbe-empty", [](auto& s) { return s.card == CardProfile::vbeEmpty; }},
        {"DEMO_AUDIO", "auto", [](auto& s) { return s.audio == AudioKind::automatic; }},
        {"DEMO_AUDIO", "none", [](auto& s) { return s.audio == AudioKind::none; }},
        {"DEMO_FULLSCREEN", "1", [](auto& s) { return s.fullscreen; }},
        {"DEMO_FULLSCREEN", "0", [](auto& s) { return !s.fullscreen; }},
        {"DEMO_SCALE", "1", [](auto& s) { return s.windowScale == 1; }},
        {"DEMO_SCALE", "4", [](auto& s) { return s.windowScale == 4; }},
        {"DEMO_GRID", "1", [](auto& s) { return s.gridColumns == 1; }},
        {"DEMO_GRID", "160", [](auto& s) { return s.gridColumns == 160; }},
        {"DEMO_GRID", "320", [](auto& s) { return s.gridColumns == 320; }},
        {"DEMO_RESOLUTION", "320x200",
         [](auto& s) { return s.resolution.designed() && s.gridColumns == 80; }},
        {"DEMO_RESOLUTION", "640x400",
         [](auto& s) {
             return s.resolution == Resolution{640, 400};
         }},
        {"DEMO_RESOLUTION", "1920x1200",
         [](auto& s) {
             return s.resolution == Resolution{1920, 1200};
         }},
        {"DEMO_THREADS", "1", [](auto& s) { return s.threadCount == 1; }},
        {"DEMO_THREADS", "8", [](auto& s) { return s.threadCount == 8; }},
        {"DEMO_THREADS", "256", [](auto& s) { return s.threadCount == 256; }},
    };
    for (const GoodValue& good : cases) {
        set(good.variable, good.value);
        EXPECT_TRUE(good.holds(read())) << good.variable << "=" << good.value;
        unsetenv(good.variable);
    }
}

// The message is compared in full, so a change to its wording or to the list of accepted values
// has to be made here too.
struct BadValue {
    const char* variable;
    const char* value;
    const char* message;
};

TEST_F(SettingsTest, RefusedValuesGiveOneLineNamingTheVariableAndTheAcceptedValues) {
    constexpr const char* kKeysAccepted =
        "(accepted: KEY[@SECONDS],... with KEY one character or esc, enter, space and SECONDS "
        "from 0 to 1000000000)";
    const BadValue cases[] = {
        {"DEMO_DISPLAY", "x11", "DEMO_DISPLAY: unknown value 'x11' (accepted: window, headless)"},
        {"DEMO_CLOCK", "Virtual", "DEMO_CLOCK: unknown value 'Virtual' (accepted: real, virtual)"},
        {"DEMO_FPS", "-1",
         "DEMO_FPS: bad value '-1' (accepted: a whole number of hertz up to 1000, 0 for "
         "unpaced)"},
        {"DEMO_FPS", "60Hz",
         "DEMO_FPS: bad value '60Hz' (accepted: a whole number of hertz up to 1000, 0 for "
         "unpaced)"},
        {"DEMO_FPS", "1001",
         "DEMO_FPS: bad value '1001' (accepted: a whole number of hertz up to 1000, 0 for "
         "unpaced)"},
        {"DEMO_FPS", "2147483647",
         "DEMO_FPS: bad value '2147483647' (accepted: a whole number of hertz up to 1000, 0 "
         "for unpaced)"},
        {"DEMO_FPS", "99999999999",
         "DEMO_FPS: bad value '99999999999' (accepted: a whole number of hertz up to 1000, 0 "
         "for unpaced)"},
        {"DEMO_QUIT_AFTER", "-3",
         "DEMO_QUIT_AFTER: bad value '-3' (accepted: a number of seconds from 0 to "
         "1000000000)"},
        {"DEMO_QUIT_AFTER", "soon",
         "DEMO_QUIT_AFTER: bad value 'soon' (accepted: a number of seconds from 0 to "
         "1000000000)"},
        {"DEMO_QUIT_AFTER", "inf",
         "DEMO_QUIT_AFTER: bad value 'inf' (accepted: a number of seconds from 0 to "
         "1000000000)"},
        // More than the platform clock's nanoseconds can count.
        {"DEMO_QUIT_AFTER", "1e10",
         "DEMO_QUIT_AFTER: bad value '1e10' (accepted: a number of seconds from 0 to "
         "1000000000)"},
        {"DEMO_CARD", "foo",
         "DEMO_CARD: unknown value 'foo' (accepted: vbe, vga, vbe-no32, vbe-16, vbe-555, "
         "vbe-nolfb, vbe-empty)"},
        {"DEMO_AUDIO", "alsa", "DEMO_AUDIO: unknown value 'alsa' (accepted: auto, none)"},
        {"DEMO_FULLSCREEN", "yes", "DEMO_FULLSCREEN: unknown value 'yes' (accepted: 1, 0)"},
        {"DEMO_SCALE", "0", "DEMO_SCALE: bad value '0' (accepted: a whole number from 1 to 64)"},
        {"DEMO_SCALE", "2.5",
         "DEMO_SCALE: bad value '2.5' (accepted: a whole number from 1 to 64)"},
        {"DEMO_GRID", "0",
         "DEMO_GRID: bad value '0' (accepted: a whole number of columns from 1 to 320)"},
        {"DEMO_GRID", "321",
         "DEMO_GRID: bad value '321' (accepted: a whole number of columns from 1 to 320)"},
        {"DEMO_RESOLUTION", "1280x720",
         "DEMO_RESOLUTION: unknown value '1280x720' (accepted: 320x200, 640x400, 960x600, "
         "1280x800, 1600x1000, 1920x1200)"},
        {"DEMO_THREADS", "0",
         "DEMO_THREADS: bad value '0' (accepted: a whole number of threads from 1 to 256)"},
        {"DEMO_THREADS", "257",
         "DEMO_THREADS: bad value '257' (accepted: a whole number of threads from 1 to 256)"},
        {"DEMO_THREADS", "all",
         "DEMO_THREADS: bad value 'all' (accepted: a whole number of threads from 1 to 256)"},
    };
    for (const BadValue& bad : cases) {
        set(bad.variable, bad.value);
        EXPECT_EQ(refusal(), bad.message) << bad.variable << "=" << bad.value;
        unsetenv(bad.variable);
    }
    const char* badKeys[] = {"escape", "a@", "a@-1",      "a@x",   "a,,b",
                             "a,",     ",",  "enter@1@2", "a@1e10"};
    for (const char* keys : badKeys) {
        set("DEMO_KEYS", keys);
        EXPECT_EQ(refusal(), "DEMO_KEYS: bad value '" + std::string(keys) + "' " + kKeysAccepted);
    }
}

// The video stream goes with a capture and needs its size; its rate is the capture's unless set.
TEST_F(SettingsTest, VideoStreamTakesItsSizeAndRateBesideACapture) {
    set("DEMO_CAPTURE", "out");
    set("DEMO_VIDEO_FD", "3");
    set("DEMO_VIDEO_SIZE", "3840x2160");
    Settings settings = read();
    EXPECT_EQ(settings.videoDescriptor, 3);
    EXPECT_EQ(settings.videoWidth, 3840);
    EXPECT_EQ(settings.videoHeight, 2160);
    EXPECT_EQ(settings.videoFramesPerSecond, 0);
    set("DEMO_VIDEO_FPS", "50");
    EXPECT_EQ(read().videoFramesPerSecond, 50);

    constexpr const char* kSizes = "(accepted: WxH, both even, from 16x16 to 7680x4320)";
    const BadValue cases[] = {
        {"DEMO_VIDEO_FD", "2",
         "DEMO_VIDEO_FD: bad value '2' (accepted: the number, from 3, of a descriptor open for "
         "writing)"},
        {"DEMO_VIDEO_FD", "3x",
         "DEMO_VIDEO_FD: bad value '3x' (accepted: the number, from 3, of a descriptor open for "
         "writing)"},
        {"DEMO_VIDEO_SIZE", "", "DEMO_VIDEO_SIZE: needed with DEMO_VIDEO_FD"},
        {"DEMO_VIDEO_SIZE", "1921x1080", kSizes},
        {"DEMO_VIDEO_SIZE", "8000x4000", kSizes},
        {"DEMO_VIDEO_SIZE", "14x14", kSizes},
        {"DEMO_VIDEO_SIZE", "1920x", kSizes},
        {"DEMO_VIDEO_SIZE", "1920*1080", kSizes},
        {"DEMO_VIDEO_FPS", "0",
         "DEMO_VIDEO_FPS: bad value '0' (accepted: a whole number of frames a second from 1 to "
         "1000)"},
        {"DEMO_CAPTURE", "", "DEMO_VIDEO_FD: needs DEMO_CAPTURE, the folder its sound goes to"},
    };
    for (const BadValue& bad : cases) {
        const std::string before = std::getenv(bad.variable) ? std::getenv(bad.variable) : "";
        set(bad.variable, bad.value);
        const std::string refused = refusal();
        EXPECT_TRUE(refused == bad.message || refused == std::string(bad.variable) +
                                                             ": bad value '" + bad.value + "' " +
                                                             bad.message)
            << bad.variable << "=" << bad.value << ": " << refused;
        set(bad.variable, before.c_str());
    }
}

TEST_F(SettingsTest, ARefusedValueIsEchoedWithoutControlsAndCutShort) {
    // The raw value put into the environment, and the text expected between the quotes of the
    // message.
    struct Echo {
        std::string value;
        std::string shown;
    };
    // A control byte becomes \x and two hex digits. The backslash itself is doubled, so a typed
    // "\x0a" cannot be mistaken for an escaped line feed. Exactly 64 bytes are shown whole; longer
    // values are cut and get "...". With 63 letters before it, a two-byte character would end at
    // byte 65, so it is dropped and 63 letters remain. The literal after \x9b is split because a
    // hex escape would otherwise take in the 2.
    const Echo cases[] = {
        {"a\nb", "a\\x0ab"},
        {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
        {"tab\there", "tab\\x09here"},
        {"del\x7f", "del\\x7f"},
        // A C1 control (CSI) in UTF-8 and a stray byte are escaped; other characters stay.
        {"\xc2\x9b"
         "2J",
         "\\xc2\\x9b2J"},
        {"\xff\xc3", "\\xff\\xc3"},
        {"gr\xc3\xbcn", "gr\xc3\xbcn"},
        {"back\\slash", "back\\\\slash"},
        {std::string(64, 'x'), std::string(64, 'x')},
        {std::string(120 * 1024, 'x'), std::string(64, 'x') + "..."},
        // The cut never splits a character: the two-byte one that would cross it is left out.
        {std::string(63, 'x') + "\xc3\xbc" + "y", std::string(63, 'x') + "..."},
    };
    for (const Echo& echo : cases) {
        set("DEMO_CARD", echo.value.c_str());
        // DEMO_CARD serves here because none of these values is a card name, so each one is
        // refused and echoed.
        EXPECT_EQ(refusal(), "DEMO_CARD: unknown value '" + echo.shown +
                                 "' (accepted: vbe, vga, vbe-no32, vbe-16, vbe-555, vbe-nolfb, "
                                 "vbe-empty)")
            << echo.shown;
    }
}

TEST_F(SettingsTest, AGridIsRefusedAboveTheDesignedResolutionWhereEveryPixelIsTraced) {
    set("DEMO_RESOLUTION", "1280x800");
    set("DEMO_GRID", "80");
    EXPECT_EQ(refusal(),
              "DEMO_GRID: bad value '80' (accepted: unset when DEMO_RESOLUTION is above "
              "320x200, which traces every pixel)");
    set("DEMO_RESOLUTION", "320x200");
    set("DEMO_GRID", "320");
    EXPECT_EQ(read().gridColumns, 320);
}

TEST_F(SettingsTest, NoFrameRateOnTheVirtualClock) {
    set("DEMO_FPS", "0");
    set("DEMO_CLOCK", "virtual");
    // Differs from the message in the table of refused values: 0 is a good rate on the real clock,
    // so the text has to name the virtual clock as the reason.
    EXPECT_EQ(refusal(),
              "DEMO_FPS: bad value '0' (accepted: a whole number of hertz from 1 on the virtual "
              "clock)");
    unsetenv("DEMO_CLOCK");
    set("DEMO_CAPTURE", "frames");
    // With DEMO_CLOCK gone, the capture folder alone makes the clock virtual, and a rate of 0 is
    // refused all the same.
    EXPECT_THAT(refusal(), testing::StartsWith("DEMO_FPS: bad value '0'"));
}

// A capture's frames are the slots of 1/fps s, which an unpaced real clock does not have.
TEST_F(SettingsTest, NoCaptureOnTheUnpacedRealClock) {
    set("DEMO_FPS", "0");
    set("DEMO_CLOCK", "real");
    set("DEMO_CAPTURE", "frames");
    EXPECT_EQ(refusal(),
              "DEMO_FPS: bad value '0' (accepted: a whole number of hertz from 1 with "
              "DEMO_CAPTURE, one frame each 1/fps s)");
    unsetenv("DEMO_CAPTURE");
    EXPECT_EQ(read().framesPerSecond, 0);
}

// Compares the seconds exactly, which works because the times used below, such as 0.5 and 3, have
// exact binary forms.
MATCHER_P2(KeyAt, character, seconds, "") {
    return arg.character == character && arg.atSeconds == seconds;
}

TEST_F(SettingsTest, ScriptedKeysComeInTimeOrder) {
    // Out of order on purpose; keys at the same time keep their written order.
    set("DEMO_KEYS", "esc@3,1,enter@0.5,space,@@2,@,z@0.5");
    // Keys without a time count as 0 s, so 1, space and the lone @ lead in written order. Enter
    // and z share 0.5 s and also keep their order. In "@@2" the first @ is the key and the second
    // starts the time. Esc was written first but comes last, at 3 s.
    EXPECT_THAT(read().keys, testing::ElementsAre(KeyAt('1', 0.0), KeyAt(' ', 0.0), KeyAt('@', 0.0),
                                                  KeyAt(13, 0.5), KeyAt('z', 0.5), KeyAt('@', 2.0),
                                                  KeyAt(27, 3.0)));
}

}  // namespace
}  // namespace pc
