// A window asked for where none can be opened: one line with SDL's reason, shown with its
// control bytes escaped (it may quote the environment), and the run goes on headless.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "tests/support/program_run.h"

namespace {

TEST(NoWindow, ItsReasonIsShownEscapedAndTheRunGoesOnHeadless) {
    setenv("SDL_VIDEODRIVER", "\x1b[2Jx\x9b", 1);
    const test_support::ProgramRun run =
        test_support::runProgram("tessel0", {{"DEMO_DISPLAY", "window"}, {"DEMO_KEYS", "esc@1"}});
    unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err,
              "DEMO_DISPLAY: no window could be opened (\\x1b[2Jx\\x9b not available); running "
              "headless\n");
}

}  // namespace
