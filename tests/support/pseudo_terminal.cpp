#include "tests/support/pseudo_terminal.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace test_support {
namespace {

constexpr auto kPatience = std::chrono::seconds(10);

}  // namespace

PseudoTerminal::PseudoTerminal() {
    openpty(&master_, &slave_, nullptr, nullptr, nullptr);
}

PseudoTerminal::~PseudoTerminal() {
    if (child_ > 0) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    close(master_);
    close(slave_);
}

termios PseudoTerminal::mode() const {
    termios mode{};
    tcgetattr(slave_, &mode);
    return mode;
}

void PseudoTerminal::start(const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    child_ = fork();
    if (child_ == 0) {
        close(master_);
        login_tty(slave_);
        setenv("DEMO_DISPLAY", "headless", 1);
        setenv("DEMO_AUDIO", "none", 1);
        for (const std::string& variable : environment) {
            putenv(const_cast<char*>(variable.c_str()));
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
}

void PseudoTerminal::type(const std::string& bytes) {
    EXPECT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
}

void PseudoTerminal::sendSignal(int signal) const {
    kill(child_, signal);
}

bool PseudoTerminal::waitFor(const std::function<bool()>& condition) {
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

bool PseudoTerminal::waitForOutput(const std::string& text) {
    return waitFor([&] { return output_.find(text) != std::string::npos; });
}

int PseudoTerminal::exitStatus() {
    int status = -1;
    if (!waitFor([&] { return waitpid(child_, &status, WNOHANG) == child_; })) {
        return -1;
    }
    child_ = -1;
    drainOutput();
    return status;
}

void PseudoTerminal::drainOutput() {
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

}  // namespace test_support
