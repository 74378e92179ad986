// A program that waits for a key nobody can ever press (no terminal, no window, no scripted key
// left, no quit time) is asked to quit after a minute of platform time, says why in one line and
// ends with its own status; its capture holds that minute and is complete. A program that ends
// by itself within the minute, or whose last key is still to come, is left alone.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/captured_frames.h"
#include "tests/support/case_name.h"
#include "tests/support/data_files.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kLine =
    "DEMO_KEYS: no key is left and none can be typed here (no terminal, no window); the program "
    "waited 60 s for one and was asked to quit\n";

struct Wait {
    const char* name;
    const char* program;
    const char* keys;
    int status;
    double endSeconds;  // the platform time the capture reaches, within half a second
};

void PrintTo(const Wait& wait, std::ostream* out) {
    *out << wait.name;
}

class NobodyToPress : public testing::TestWithParam<Wait> {};

TEST_P(NobodyToPress, EndsTheWaitAfterAMinuteWithOneLine) {
    const Wait& wait = GetParam();
    // Without the module the intro's title waits for Esc: its position never moves on.
    const test_support::TempFolder data, capture;
    test_support::linkDataFiles(data, "mordune.xm");
    const test_support::ProgramRun run =
        test_support::runProgram(wait.program,
                                 {{"DEMO_KEYS", wait.keys},
                                  {"DEMO_QUIT_AFTER", ""},
                                  {"DEMO_FPS", "10"},
                                  {"DEMO_CAPTURE", capture.path().string()}},
                                 data.path());
    EXPECT_EQ(run.status, wait.status) << run.err;
    const std::string missing =
        test_support::silentMusicLine(data.path(), "No such file or directory");
    const bool silent = std::string(wait.program) != "tessel0";
    EXPECT_EQ(run.err, (silent ? missing : "") + (wait.status == 3 ? kLine : "")) << run.err;
    EXPECT_TRUE(test_support::framesAreComplete(capture.path()));
    EXPECT_NEAR(test_support::frameCount(capture.path()), wait.endSeconds * 10, 5);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, NobodyToPress,
    testing::Values(
        // Menu choice 1, the title and the banner skipped; the pictures then wait for Esc.
        Wait{"IntroWithoutMusic", "varnok", "1,esc@1,esc@2", 3, 62},
        // Only Esc ends the scene; a key still to come counts.
        Wait{"EndlessScene", "tessel0", "", 3, 60},
        Wait{"SceneWithAKeyToCome", "tessel0", "esc@70", 0, 70},
        // It ends by itself after 35 s.
        Wait{"SceneThatEnds", "tessel4", "", 0, 35}),
    test_support::caseName<Wait>);

}  // namespace
