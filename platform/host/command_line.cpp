#include "platform/host/command_line.h"

#include <cstdio>

#include "platform/host/program_runner.h"

namespace pc {

std::optional<int> answerCommandLine(std::string_view program, int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("%.*s %s\n", static_cast<int>(program.size()), program.data(), DEMO_VERSION);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    return std::nullopt;
}

int runProgram(std::string_view program, int argc, char** argv, int (*programMain)()) {
    if (const std::optional<int> status = answerCommandLine(program, argc, argv)) {
        return *status;
    }
    return runProgram(programMain);
}

}  // namespace pc
