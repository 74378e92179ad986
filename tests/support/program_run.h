// Runs a built program on the virtual PC as a user would start it: headless, on the virtual
// clock, without sound, in a given folder, with scripted keys and card.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace test_support {

struct ProgramRun {
    int status = -1;  // the exit status; 128 + the signal if one ended it
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs `program` from DEMO_BIN_DIR in `folder`. `settings` are DEMO_* variables added to (or
// replacing) the defaults DEMO_DISPLAY=headless, DEMO_CLOCK=virtual, DEMO_AUDIO=none and,
// against a run that never ends, DEMO_QUIT_AFTER=120. Other DEMO_* variables of the test's own
// environment are left out. Standard input is /dev/null, so no key comes from a terminal.
ProgramRun runProgram(const std::string& program,
                      const std::map<std::string, std::string>& settings,
                      const std::filesystem::path& folder = std::filesystem::current_path());

}  // namespace test_support
