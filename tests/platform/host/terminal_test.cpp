// The terminal a program was started from is left as it was found, however the program ends:
// a quit signal (Ctrl+C, SIGTERM, SIGHUP) in the middle of a console read, a second one, a
// signal that kills it (Ctrl+\, a broken pipe, SIGUSR1, SIGALRM, a crash). Each case runs the
// probe program on a pseudo-terminal of its own, as a shell would run it.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace pc {
namespace {

constexpr auto kPatience = std::chrono::seconds(10);

class PseudoTerminal {
  public:
    PseudoTerminal() { openpty(&master_, &slave_, nullptr, nullptr, nullptr); }
    ~PseudoTerminal() {
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        close(master_);
        close(slave_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool opened() const { return master_ >= 0 && slave_ >= 0; }

    // The terminal's mode, seen through the side the test keeps open.
    termios mode() const {
        termios mode{};
        tcgetattr(slave_, &mode);
        return mode;
    }

    // Starts the probe as the session leader of this terminal, stdin/stdout/stderr on it.
    void start(const char* probeMode) {
        child_ = fork();
        if (child_ == 0) {
            close(master_);
            login_tty(slave_);
            setenv("DEMO_DISPLAY", "headless", 1);
            setenv("DEMO_AUDIO", "none", 1);
            execl(TERMINAL_PROBE, TERMINAL_PROBE, probeMode, static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    // Typed at the keyboard: the line discipline turns 03h into SIGINT for the program.
    void type(const std::string& bytes) {
        EXPECT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    void sendSignal(int signal) const { kill(child_, signal); }

    bool waitFor(const std::function<bool()>& condition) {
        const auto end = std::chrono::steady_clock::now() + kPatience;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            drainOutput();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    bool inRawMode() const { return (mode().c_lflag & ECHO) == 0; }

    // The child's wait status once it has ended, or -1 when it did not within patience.
    int exitStatus() {
        int status = -1;
        if (!waitFor([&] { return waitpid(child_, &status, WNOHANG) == child_; })) {
            return -1;
        }
        child_ = -1;
        drainOutput();
        return status;
    }

    const std::string& output() const { return output_; }

  private:
    void drainOutput() {
        pollfd ready{master_, POLLIN, 0};
        char block[256];
        while (poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN) != 0) {
            const ssize_t got = read(master_, block, sizeof block);
            if (got <= 0) {
                break;
            }
            output_.append(block, static_cast<std::size_t>(got));
        }
    }

    int master_ = -1;
    int slave_ = -1;
    pid_t child_ = -1;
    std::string output_;
};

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

    terminal.start(ending.probeMode);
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
        // Keys as DOS gives them: Enter is 13, Esc alone is Esc, and the escape sequences of
        // cursor and function keys are no key at all.
        Ending{"Enter", "console", {"\r"}, {}, true, 0, "key 13"},
        Ending{"Esc", "console", {"\x1b"}, {}, true, 0, "key 27"},
        Ending{"CursorKey", "console", {"\x1b[A", "q"}, {}, true, 0, "key 113"},
        Ending{"FunctionKeys", "console", {"\x1bOP", "\x1b[15~", "z"}, {}, true, 0, "key 122"}),
    [](const testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pc
