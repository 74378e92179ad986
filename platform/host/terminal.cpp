// The controlling terminal as the DOS console's keyboard.
//
// While the console reads, the terminal is in a raw mode of our own: no line editing, no echo,
// reads that never wait (VMIN 0, VTIME 0), Enter as 13 as DOS gives it, but ISIG kept, so that
// Ctrl+C still arrives as SIGINT. Whatever ends the process must put the saved mode back: the
// destructor and restore(), atexit, a second quit signal and every signal whose default action
// ends the process. The signal side sees only lock-free atomics and a termios copy written
// before `gRaw` is set, and calls only async-signal-safe functions (tcsetattr, sigaction,
// raise, _exit).
//
// Signals:
//   SIGINT, SIGTERM, SIGHUP   a quit request (Ctrl+C from the person at the terminal, the others
//                             from another process or a terminal that went away); the program
//                             leaves through its own shutdown. A second one ends it at once.
//   kEndingSignals            the terminal restored, then the action that was there before ours
//                             (the default, or a sanitizer's)
//   SIGXFSZ                   ignored: a file-size limit then fails the write, which the capture
//                             reports, instead of killing the program with a core dump
// A signal ignored when the program started (SIGHUP under nohup, say) stays ignored.
#include "platform/host/terminal.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <iterator>
#include <mutex>

namespace pc {
namespace {

constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kEndingSignals[] = {SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGSEGV, SIGABRT,
                                  SIGBUS,  SIGFPE,  SIGILL,  SIGTRAP, SIGSYS,  SIGXCPU};
constexpr unsigned char kEscape = 27;

std::atomic<bool> gInterruptRequested{false};
std::atomic<int> gQuitSignal{0};  // the first quit signal of this terminal's life
std::atomic<bool> gRaw{false};
termios gSaved{};
struct sigaction gPreviousEnding[std::size(kEndingSignals)];

void restoreSavedMode() {
    if (gRaw.exchange(false)) {
        tcsetattr(STDIN_FILENO, TCSANOW, &gSaved);
    }
}

void onQuitSignal(int signal) {
    int none = 0;
    if (gQuitSignal.compare_exchange_strong(none, signal)) {
        gInterruptRequested.store(true);
        return;
    }
    restoreSavedMode();
    _exit(128 + signal);
}

// Puts the terminal back, then lets the signal do what it would have done without us.
void onEndingSignal(int signal) {
    restoreSavedMode();
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
        if (kEndingSignals[i] == signal) {
            sigaction(signal, &gPreviousEnding[i], nullptr);
        }
    }
    raise(signal);  // delivered when this handler returns
}

// Installs `handler` for `signal` unless the signal was ignored; returns the previous action.
struct sigaction handle(int signal, void (*handler)(int)) {
    struct sigaction previous {};
    sigaction(signal, nullptr, &previous);
    if (previous.sa_handler != SIG_IGN) {
        struct sigaction action {};
        sigemptyset(&action.sa_mask);
        action.sa_handler = handler;
        sigaction(signal, &action, nullptr);
    }
    return previous;
}

void installHandlers() {
    for (const int signal : kQuitSignals) {
        handle(signal, onQuitSignal);
    }
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
        gPreviousEnding[i] = handle(kEndingSignals[i], onEndingSignal);
    }
    handle(SIGXFSZ, SIG_IGN);
    std::atexit(restoreSavedMode);
}

bool byteWaiting(unsigned char& byte) {
    return read(STDIN_FILENO, &byte, 1) == 1;
}

}  // namespace

Terminal::Terminal() : interactive_(isatty(STDIN_FILENO) == 1) {
    gQuitSignal.store(0);
    gInterruptRequested.store(false);
    static std::once_flag installed;
    std::call_once(installed, installHandlers);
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

int Terminal::readByte() {
    if (!interactive_) {
        return -1;
    }
    if (!gRaw.load()) {
        termios mode{};
        if (tcgetattr(STDIN_FILENO, &mode) != 0) {
            return -1;
        }
        gSaved = mode;
        mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
        mode.c_cc[VMIN] = 0;
        mode.c_cc[VTIME] = 0;
        // Marked raw before the switch: a fatal signal in between restores a mode not yet left.
        gRaw.store(true);
        tcsetattr(STDIN_FILENO, TCSANOW, &mode);
    }
    unsigned char byte = 0;
    if (pending_ >= 0) {
        byte = static_cast<unsigned char>(pending_);
        pending_ = -1;
        return byte;
    }
    if (!byteWaiting(byte)) {
        return -1;
    }
    if (byte == kEscape) {
        return afterEscape();
    }
    return byte;
}

// Esc alone is the Esc key. Esc followed at once by '[' or 'O' starts the sequence of a cursor
// or function key, which a DOS program would not have seen as Esc: it is dropped whole. Esc
// followed by anything else (Alt+key) is Esc, and the other byte comes next.
int Terminal::afterEscape() {
    unsigned char next = 0;
    if (!byteWaiting(next)) {
        return kEscape;
    }
    if (next != '[' && next != 'O') {
        pending_ = next;
        return kEscape;
    }
    unsigned char part = 0;
    if (next == 'O') {
        byteWaiting(part);  // SS3: one final byte
        return -1;
    }
    // CSI: parameter and intermediate bytes lie below 40h; the final byte ends the sequence.
    while (byteWaiting(part) && part < 0x40) {
    }
    return -1;
}

void Terminal::restore() {
    restoreSavedMode();
}

std::atomic<bool>& Terminal::interruptRequested() {
    return gInterruptRequested;
}

int Terminal::quitSignal() {
    return gQuitSignal.load();
}

}  // namespace pc
