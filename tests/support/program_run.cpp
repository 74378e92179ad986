#include "tests/support/program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

extern char** environ;

namespace test_support {

namespace {

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Merges the settings over the defaults first, then copies the inherited variables without any
// DEMO_* entry, so each DEMO_* name appears just once in the result.
std::vector<std::string> programEnvironment(const std::map<std::string, std::string>& settings) {
    std::map<std::string, std::string> variables = {{"DEMO_DISPLAY", "headless"},
                                                    {"DEMO_CLOCK", "virtual"},
                                                    {"DEMO_AUDIO", "none"},
                                                    {"DEMO_QUIT_AFTER", "120"}};
    for (const auto& [name, value] : settings) {
        variables[name] = value;
    }
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::string_view(*entry).starts_with("DEMO_")) {
            continue;
        }
        environment.emplace_back(*entry);
    }
    for (const auto& [name, value] : variables) {
        environment.push_back(name + "=" + value);
    }
    return environment;
}

// What exec takes: the entries, then a null.
std::vector<char*> pointersTo(std::vector<std::string>& entries) {
    std::vector<char*> pointers;
    for (std::string& entry : entries) {
        pointers.push_back(entry.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// What a run left in `outputs`, with its status once it has ended (`status` as waitpid gave it).
ProgramRun runResult(const TempFolder& outputs, std::optional<int> status) {
    ProgramRun run;
    if (status) {
        run.killedBy = WIFSIGNALED(*status) ? WTERMSIG(*status) : 0;
        run.status = WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + run.killedBy;
    }
    run.out = readText(outputs.file("out"));
    run.err = readText(outputs.file("err"));
    return run;
}

}  // namespace

std::string programPath(const std::string& program) {
    const char* folder = std::getenv("DEMO_BIN_DIR");
    return std::filesystem::absolute(std::filesystem::path(folder != nullptr ? folder : "bin") /
                                     program)
        .string();
}

StartedProgram::StartedProgram(const std::string& program,
                               const std::map<std::string, std::string>& settings,
                               const std::filesystem::path& folder) {
    const std::string path = programPath(program);
    const std::string outPath = outputs_.file("out").string();
    const std::string errPath = outputs_.file("err").string();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());

    std::vector<std::string> environment = programEnvironment(settings);
    std::vector<char*> environmentPointers = pointersTo(environment);
    std::string programArgument = path;
    char* const arguments[] = {programArgument.data(), nullptr};
    if (posix_spawn(&child_, path.c_str(), &actions, nullptr, arguments,
                    environmentPointers.data()) != 0) {
        child_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
}

StartedProgram::~StartedProgram() {
    // The guard matters because kill with a pid of -1 would signal every process the test may
    // signal. Waiting afterwards reaps the child, so no zombie is left.
    if (child_ > 0) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
}

void StartedProgram::signal(int signal) const {
    if (child_ > 0) {
        kill(child_, signal);
    }
}

ProgramRun StartedProgram::finish(std::chrono::seconds patience) {
    const auto end = std::chrono::steady_clock::now() + patience;
    int status = 0;
    pid_t ended = 0;
    while (child_ > 0 && (ended = waitpid(child_, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (ended != child_) {
        return runResult(outputs_, std::nullopt);
    }
    child_ = -1;
    return runResult(outputs_, status);
}

ProgramRun runPreparedProgram(
    const std::string& program, const std::map<std::string, std::string>& settings,
    const std::function<bool(const std::filesystem::path& folder)>& prepare) {
    const TempFolder outputs;
    const std::filesystem::path folder = outputs.file("folder");
    std::filesystem::create_directory(folder);
    const std::string path = programPath(program);
    std::vector<std::string> environment = programEnvironment(settings);
    std::vector<char*> environmentPointers = pointersTo(environment);
    const std::string outPath = outputs.file("out").string();
    const std::string errPath = outputs.file("err").string();
    const pid_t child = fork();
    if (child == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
            dup2(err, 2) < 0 || chdir(folder.c_str()) != 0 || !prepare(folder)) {
            _exit(126);
        }
        std::string programArgument = path;
        char* const arguments[] = {programArgument.data(), nullptr};
        execve(path.c_str(), arguments, environmentPointers.data());
        _exit(127);
    }
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child) {
        return runResult(outputs, status);
    }
    return runResult(outputs, std::nullopt);
}

ProgramRun runInRemovedFolder(const std::string& program,
                              const std::map<std::string, std::string>& settings) {
    return runPreparedProgram(program, settings, [](const std::filesystem::path& folder) {
        return rmdir(folder.c_str()) == 0;
    });
}

ProgramRun runProgram(const std::string& program,
                      const std::map<std::string, std::string>& settings,
                      const std::filesystem::path& folder) {
    // The temporary lives until finish has returned its result, then its destructor ends a program
    // that outlasted the wait.
    return StartedProgram(program, settings, folder).finish();
}

}  // namespace test_support
