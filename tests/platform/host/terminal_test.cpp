// The terminal a program was started from is left as it was found, however the program ends:
// a quit signal (Ctrl+C, SIGTERM, SIGHUP) in the middle of a console read, a second one, a
// signal that kills it (Ctrl+\, a broken pipe, SIGUSR1, SIGALRM, a crash). Each case runs the
// probe program on a pseudo-terminal of its own, as a shell would run it.
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/pseudo_terminal.h"

namespace pc {
namespace {

using test_support::PseudoTerminal;

struct Ending {
    const char* name;
    const char* probeMode;
    std::vector<std::string> typed;  // once the program reads; each string arrives at once
    std::vector<int> signalsSent;    // then, one at a time
    bool exited;                     // else killed by a signal
    int statusOrSignal;
    const char* printed;  // by the program before it ended
};

void PrintTo(const Ending& ending, std::ostream* out) {
    *out << ending.name;
}

class TerminalRestored : public testing::TestWithParam<Ending> {};

TEST_P(TerminalRestored, EchoAndLineEditingComeBack) {
    const Ending& ending = GetParam();
    PseudoTerminal terminal;
    ASSERT_TRUE(terminal.opened());
    const termios before = terminal.mode();
    ASSERT_NE(before.c_lflag & ECHO, 0u);
    ASSERT_NE(before.c_lflag & ICANON, 0u);

    terminal.start({TERMINAL_PROBE, ending.probeMode});
    ASSERT_TRUE(terminal.waitFor([&] { return terminal.inRawMode(); })) << "never read a key";
    const termios raw = terminal.mode();
    EXPECT_EQ(raw.c_lflag & ICANON, 0u);
    EXPECT_NE(raw.c_lflag & ISIG, 0u) << "Ctrl+C must stay a signal";

    // A person's keys come one at a time; a cursor key's escape sequence all at once.
    for (const std::string& bytes : ending.typed) {
        terminal.type(bytes);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (const int signal : ending.signalsSent) {
        terminal.sendSignal(signal);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const int status = terminal.exitStatus();
    ASSERT_NE(status, -1) << "the program did not end";
    if (ending.exited) {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), ending.statusOrSignal);
    } else {
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), ending.statusOrSignal);
    }

    EXPECT_NE(terminal.output().find(ending.printed), std::string::npos) << terminal.output();

    const termios after = terminal.mode();
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
    EXPECT_EQ(after.c_cc[VTIME], before.c_cc[VTIME]);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, TerminalRestored,
    testing::Values(
        // The first Ctrl+C is a quit request: the console read gives Esc, the program ends well.
        Ending{"CtrlCInAConsoleRead", "console", {"\x03"}, {}, true, 0, "key 27"},
        // A program that does not listen is ended by the second one.
        Ending{"SecondCtrlC", "stubborn", {"\x03", "\x03"}, {}, true, 128 + SIGINT, ""},
        // Told to go from outside: a quit request too, and the status says what asked.
        Ending{"Terminate", "console", {}, {SIGTERM}, true, 128 + SIGTERM, "key 27"},
        Ending{"HangUp", "console", {}, {SIGHUP}, true, 128 + SIGHUP, "key 27"},
        Ending{"SecondTerminate", "stubborn", {}, {SIGTERM, SIGTERM}, true, 128 + SIGTERM, ""},
        // A crash, or a signal that kills, still leaves the terminal usable, and ends as it
        // would: Ctrl+\ typed, a write into a pipe nobody reads, signals nobody handles.
        Ending{"Abort", "abort", {"x"}, {}, false, SIGABRT, ""},
        Ending{"CtrlBackslash", "stubborn", {"\x1c"}, {}, false, SIGQUIT, ""},
        Ending{"BrokenPipe", "pipe", {"x"}, {}, false, SIGPIPE, ""},
        Ending{"UserSignal", "stubborn", {}, {SIGUSR1}, false, SIGUSR1, ""},
        Ending{"Alarm", "stubborn", {}, {SIGALRM}, false, SIGALRM, ""},
        Ending{"Profiling", "stubborn", {}, {SIGPROF}, false, SIGPROF, ""},
        Ending{"VirtualAlarm", "stubborn", {}, {SIGVTALRM}, false, SIGVTALRM, ""},
        Ending{"InputOutput", "stubborn", {}, {SIGIO}, false, SIGIO, ""},
        Ending{"PowerFailure", "stubborn", {}, {SIGPWR}, false, SIGPWR, ""},
        Ending{"StackFault", "stubborn", {}, {SIGSTKFLT}, false, SIGSTKFLT, ""},
        Ending{"FirstRealTime", "stubborn", {}, {SIGRTMIN}, false, SIGRTMIN, ""},
        Ending{"LastRealTime", "stubborn", {}, {SIGRTMAX}, false, SIGRTMAX, ""},
        // Keys as DOS gives them: Enter is 13, Esc alone is Esc, and the escape sequences of
        // cursor and function keys are no key at all.
        Ending{"Enter", "console", {"\r"}, {}, true, 0, "key 13"},
        Ending{"Esc", "console", {"\x1b"}, {}, true, 0, "key 27"},
        Ending{"CursorKey", "console", {"\x1b[A", "q"}, {}, true, 0, "key 113"},
        Ending{"FunctionKeys", "console", {"\x1bOP", "\x1b[15~", "z"}, {}, true, 0, "key 122"}),
    test_support::caseName<Ending>);

}  // namespace
}  // namespace pc
