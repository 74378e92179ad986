// The connection to the X server broken under a program with a window open (its client killed,
// as xdotool windowkill or xkill do, or the server gone): the program takes it as its window
// closed, leaves through its own shut-down with its capture finished and says so in one line,
// where Xlib would have ended the process at once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "tests/platform/host/x_display.h"
#include "tests/support/captured_frames.h"
#include "tests/support/case_name.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_file.h"

namespace {

enum class Loss { clientKilled, serverGone };

struct Broken {
    const char* name;
    const char* program;
    Loss loss;
};

void PrintTo(const Broken& broken, std::ostream* out) {
    *out << broken.name;
}

class LostConnection : public testing::TestWithParam<Broken> {};

TEST_P(LostConnection, EndsTheProgramThroughItsOwnShutDownWithOneLine) {
    const Broken& broken = GetParam();
    auto display = std::make_unique<pc::XDisplay>(1280, 1024);
    if (!display->running()) {
        GTEST_SKIP() << "no Xvfb";
    }
    setenv("DISPLAY", display->name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    const test_support::TempFolder capture;
    test_support::StartedProgram program(broken.program,
                                         {{"DEMO_DISPLAY", "window"},
                                          {"DEMO_CLOCK", "real"},
                                          {"DEMO_KEYS", "1"},
                                          {"DEMO_QUIT_AFTER", "60"},
                                          {"DEMO_CAPTURE", capture.path().string()}});
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!display->xdotool("search --onlyvisible --name .") &&
           std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (broken.loss == Loss::clientKilled) {
        ASSERT_TRUE(display->xdotool("search --onlyvisible --name . windowkill"));
    } else {
        display.reset();
    }
    const test_support::ProgramRun run = program.finish(std::chrono::seconds(60));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.killedBy, 0);
    // Xlib may first warn of the half-read events it found as the connection broke.
    EXPECT_THAT(run.err, testing::MatchesRegex("(Xlib: ignoring invalid extension event [0-9]+\n)*"
                                               "DEMO_DISPLAY: the connection to the X server was "
                                               "lost; the program is asked to quit\n"));
    EXPECT_TRUE(test_support::framesAreComplete(capture.path()));
    EXPECT_TRUE(test_support::isCapturedWave(capture.file("audio.wav"), true));
    unsetenv("DISPLAY");
}

INSTANTIATE_TEST_SUITE_P(Losses, LostConnection,
                         testing::Values(Broken{"IntroClientKilled", "varnok", Loss::clientKilled},
                                         Broken{"SceneClientKilled", "tessel0", Loss::clientKilled},
                                         Broken{"MusicSceneServerGone", "tessel4",
                                                Loss::serverGone}),
                         test_support::caseName<Broken>);

}  // namespace
