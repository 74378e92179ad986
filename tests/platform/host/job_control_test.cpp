// Ctrl+Z and fg at a shell with job control: while the job is stopped the terminal is the
// shell's, in line mode with echo; continued in the foreground, the program has it raw again
// and reads its keys without ever waiting on the terminal. Each program runs under bash and
// dash on a pseudo-terminal of its own, as a person's shell runs it.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>

#include "tests/support/program_run.h"
#include "tests/support/pseudo_terminal.h"

namespace {

struct Job {
    const char* shell;
    const char* program;
};

void PrintTo(const Job& job, std::ostream* out) {
    *out << job.shell << " " << job.program;
}

class StoppedAndContinued : public testing::TestWithParam<Job> {};

TEST_P(StoppedAndContinued, GivesTheTerminalBackAndTakesItAgain) {
    const Job& job = GetParam();
    test_support::PseudoTerminal terminal;
    ASSERT_TRUE(terminal.opened());
    // Without line editing the shell reads in line mode, so that raw mode is the program's.
    const std::string shell = std::string("/bin/") + job.shell;
    if (std::string(job.shell) == "bash") {
        terminal.start({shell, "--norc", "--noediting", "-i"}, {"PS1=$ "});
    } else {
        terminal.start({shell, "-i"}, {"PS1=$ "});
    }
    ASSERT_TRUE(terminal.waitForOutput("$ "));
    // The real clock, so that the program is still running when the keys come.
    terminal.type("DEMO_CLOCK=real " + test_support::programPath(job.program) + "\n");
    ASSERT_TRUE(terminal.waitFor([&] { return terminal.inRawMode(); })) << terminal.output();

    terminal.type("\x1a");  // Ctrl+Z
    ASSERT_TRUE(terminal.waitForOutput("Stopped")) << terminal.output();
    ASSERT_TRUE(terminal.waitFor([&] { return !terminal.inRawMode(); }));
    EXPECT_NE(terminal.mode().c_lflag & ICANON, 0u);

    terminal.type("fg\n");
    ASSERT_TRUE(terminal.waitFor([&] { return terminal.inRawMode(); }))
        << "raw mode not entered again: " << terminal.output();
    // varnok's menu takes 1; then Esc ends each of the intro's phases, and the scene programs.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    terminal.type("1");
    for (int press = 0; press < 6 && terminal.inRawMode(); ++press) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        terminal.type("\x1b");
    }
    ASSERT_TRUE(terminal.waitFor([&] { return !terminal.inRawMode(); })) << terminal.output();
    // Ctrl+U first: an Esc that came after the program's end waits in the shell's line.
    terminal.type(
        "\x15"
        "echo ended $?\n");
    EXPECT_TRUE(terminal.waitForOutput("ended 0")) << terminal.output();
    terminal.type("exit\n");
    const int status = terminal.exitStatus();
    EXPECT_TRUE(WIFEXITED(status)) << terminal.output();
}

INSTANTIATE_TEST_SUITE_P(Shells, StoppedAndContinued,
                         testing::Values(Job{"bash", "varnok"}, Job{"bash", "tessel0"},
                                         Job{"bash", "tessel4"}, Job{"dash", "varnok"}),
                         [](const testing::TestParamInfo<Job>& info) {
                             return std::string(info.param.shell) + "_" + info.param.program;
                         });

}  // namespace
