// What the POSIX terminal (terminal.cpp) and the Windows console (windows/terminal.cpp) share:
// the quit requests, and the members of Terminal built on them and on readByte.
#include "platform/host/terminal_quit.h"

#include <atomic>

#include "platform/host/terminal.h"

namespace pc {
namespace {

std::atomic<bool> gInterruptRequested{false};
std::atomic<int> gQuitSignal{0};  // the first quit signal of this terminal's life

}  // namespace

void terminal_quit::reset() {
    gQuitSignal.store(0);
    gInterruptRequested.store(false);
}

bool terminal_quit::request(int signal) {
    int none = 0;
    if (!gQuitSignal.compare_exchange_strong(none, signal)) {
        return false;
    }
    gInterruptRequested.store(true);
    return true;
}

Terminal::~Terminal() {
    restore();
}

void Terminal::poll(InputSink& input, std::int64_t) {
    if (interactive_) {
        for (int byte = readByte(); byte >= 0; byte = readByte()) {
            input.characterTyped(static_cast<std::uint8_t>(byte));
        }
    }
    if (gInterruptRequested.load()) {
        input.quitRequested();
    }
}

std::atomic<bool>& Terminal::interruptRequested() {
    return gInterruptRequested;
}

int Terminal::quitSignal() {
    return gQuitSignal.load();
}

}  // namespace pc
