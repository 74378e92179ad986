// A pseudo-terminal of the test's own, with a program started as the session leader on it, as
// a person's terminal would run it; the test types at its keyboard and reads its screen.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <vector>

namespace test_support {

class PseudoTerminal {
  public:
    PseudoTerminal();
    ~PseudoTerminal();  // kills the program if it still runs
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool opened() const { return master_ >= 0 && slave_ >= 0; }

    // The terminal's mode, seen through the side the test keeps open.
    termios mode() const;
    bool inRawMode() const { return (mode().c_lflag & ECHO) == 0; }

    // Starts `arguments` with stdin, stdout and stderr on the terminal, headless and silent,
    // with `environment` added to the test's own.
    void start(const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment = {});

    // Typed at the keyboard: the line discipline turns 03h into SIGINT for the program.
    void type(const std::string& bytes);
    void sendSignal(int signal) const;

    // Polls `condition` for up to ten seconds, reading the screen meanwhile.
    bool waitFor(const std::function<bool()>& condition);
    // Waits for `text` on the screen.
    bool waitForOutput(const std::string& text);

    // The program's wait status once it has ended, or -1 when it did not within patience.
    int exitStatus();

    const std::string& output() const { return output_; }

  private:
    void drainOutput();

    int master_ = -1;
    int slave_ = -1;
    pid_t child_ = -1;
    std::string output_;
};

}  // namespace test_support
