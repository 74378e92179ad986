// Runs a built program on the virtual PC as a user would start it: headless, on the virtual
// clock, without sound, in a given folder, with scripted keys and card.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "tests/support/temp_folder.h"

namespace test_support {

struct ProgramRun {
    int status = -1;   // the exit status; 128 + the signal if one ended it
    int killedBy = 0;  // the signal that ended it, if one did (rather than the program itself)
    std::string out;   // standard output
    std::string err;   // standard error
};

// The absolute path of the built `program` in DEMO_BIN_DIR (or ./bin).
std::string programPath(const std::string& program);

// A program started from DEMO_BIN_DIR in `folder`. `settings` are DEMO_* variables added to (or
// replacing) the defaults DEMO_DISPLAY=headless, DEMO_CLOCK=virtual, DEMO_AUDIO=none and,
// against a run that never ends, DEMO_QUIT_AFTER=120. Other DEMO_* variables of the test's own
// environment are left out. Standard input is /dev/null, so no key comes from a terminal.
class StartedProgram {
  public:
    StartedProgram(const std::string& program, const std::map<std::string, std::string>& settings,
                   const std::filesystem::path& folder = std::filesystem::current_path());
    ~StartedProgram();  // kills the program if it still runs
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    void signal(int signal) const;
    // Waits for the end. A program still running after `patience` (hung) is killed, and its
    // status is then -1.
    ProgramRun finish(std::chrono::seconds patience = std::chrono::seconds(120));

  private:
    TempFolder outputs_;
    pid_t child_ = -1;
};

// Runs `program` as runProgram does in a folder of its own, with `prepare` done first in the
// child process that becomes it (a limit set, the folder removed); a `prepare` that returns
// false ends the child with status 126.
ProgramRun runPreparedProgram(
    const std::string& program, const std::map<std::string, std::string>& settings,
    const std::function<bool(const std::filesystem::path& folder)>& prepare);

// Runs `program` from a working folder that was removed after the program was started in it.
ProgramRun runInRemovedFolder(const std::string& program,
                              const std::map<std::string, std::string>& settings);

// Starts `program` as StartedProgram does and waits for its end.
ProgramRun runProgram(const std::string& program,
                      const std::map<std::string, std::string>& settings,
                      const std::filesystem::path& folder = std::filesystem::current_path());

}  // namespace test_support
