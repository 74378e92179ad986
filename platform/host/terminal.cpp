// The controlling terminal as the DOS console's keyboard.
//
// While the console reads, the terminal is in a raw mode of our own: no line editing, no echo,
// Enter as 13 as DOS gives it, but ISIG kept, so that Ctrl+C still arrives as SIGINT. A read
// never waits: a byte is read only when poll says one is there, so that a terminal put back
// into line mode under us (a job stopped and continued) cannot hold a frame. Whatever ends the
// process must put the saved mode back: the destructor and restore(), atexit, a second quit
// signal and every signal whose default action ends the process. The signal side sees only
// lock-free atomics and a termios copy written before `gRaw` is set, and calls only
// async-signal-safe functions (tcsetattr, tcgetpgrp, sigaction, sigprocmask, raise, _exit).
//
// Only the terminal's foreground job may touch it: in the background (started with `&`, or
// continued with `bg`) the program neither reads it nor changes its mode, which would stop the
// program (SIGTTIN, SIGTTOU) or change the shell's terminal under it.
//
// Signals:
//   SIGINT, SIGTERM, SIGHUP   a quit request (Ctrl+C from the person at the terminal, the others
//                             from another process or a terminal that went away); the program
//                             leaves through its own shutdown. A second one ends it at once.
//   SIGTSTP                   Ctrl+Z: the terminal restored, then the program stops as it would
//   SIGCONT                   continued: raw mode again at the next read, in the foreground
//   every other signal whose default action ends the process (SIGQUIT, SIGPIPE, SIGSEGV,
//   SIGPROF, the real-time signals, ...)
//                             the terminal restored, then the action that was there before ours
//                             (the default, or a sanitizer's)
//   SIGXFSZ                   ignored: a file-size limit then fails the write, which the capture
//                             reports, instead of killing the program with a core dump
// A signal ignored when the program started (SIGHUP under nohup, say) stays ignored.
#include "platform/host/terminal.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/host/terminal_quit.h"

namespace pc {
namespace {

constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr unsigned char kEscape = 27;

// Every signal whose default action ends the process, but the quit signals, SIGKILL (which
// cannot be caught) and SIGXFSZ (ignored).
std::vector<int> endingSignals() {
    std::vector<int> signals = {SIGQUIT, SIGPIPE,   SIGUSR1, SIGUSR2, SIGALRM, SIGSEGV,
                                SIGABRT, SIGBUS,    SIGFPE,  SIGILL,  SIGTRAP, SIGSYS,
                                SIGXCPU, SIGVTALRM, SIGPROF, SIGIO};
#ifdef SIGPWR
    signals.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
    signals.push_back(SIGSTKFLT);
#endif
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        signals.push_back(signal);
    }
    return signals;
}

std::atomic<bool> gRaw{false};
std::atomic<bool> gContinued{false};  // set by SIGCONT: raw mode is to be entered again
termios gSaved{};
struct sigaction gPrevious[NSIG];  // for the ending signals and SIGTSTP

bool inForeground() {
    return tcgetpgrp(STDIN_FILENO) == getpgrp();
}

// The saved mode back, by the foreground job only: in the background the shell has the
// terminal, in the mode it chose.
void restoreSavedMode() {
    if (gRaw.exchange(false) && inForeground()) {
        tcsetattr(STDIN_FILENO, TCSANOW, &gSaved);
    }
}

void onQuitSignal(int signal) {
    if (terminal_quit::request(signal)) {
        return;
    }
    restoreSavedMode();
    _exit(128 + signal);
}

// Puts the terminal back, then lets the signal do what it would have done without us.
void onEndingSignal(int signal) {
    restoreSavedMode();
    sigaction(signal, &gPrevious[signal], nullptr);
    raise(signal);  // delivered when this handler returns
}

// Ctrl+Z: the terminal back as the shell gave it, then stopped as without us; back here once
// continued, with our handler in place again.
void onStopSignal(int signal) {
    const int savedErrno = errno;
    restoreSavedMode();
    struct sigaction ours {};
    sigaction(signal, &gPrevious[signal], &ours);
    raise(signal);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, signal);
    sigset_t before;
    sigprocmask(SIG_UNBLOCK, &stop, &before);  // stops here
    sigprocmask(SIG_SETMASK, &before, nullptr);
    sigaction(signal, &ours, nullptr);
    errno = savedErrno;
}

void onContinueSignal(int) {
    gContinued.store(true);
}

// Installs `handler` for `signal` unless the signal was ignored; returns the previous action.
struct sigaction handle(int signal, void (*handler)(int), int flags = 0) {
    struct sigaction previous {};
    sigaction(signal, nullptr, &previous);
    if (previous.sa_handler != SIG_IGN) {
        struct sigaction action {};
        sigemptyset(&action.sa_mask);
        action.sa_handler = handler;
        action.sa_flags = flags;
        sigaction(signal, &action, nullptr);
    }
    return previous;
}

void installHandlers() {
    for (const int signal : kQuitSignals) {
        handle(signal, onQuitSignal);
    }
    for (const int signal : endingSignals()) {
        gPrevious[signal] = handle(signal, onEndingSignal);
    }
    // A stop and its continuation interrupt no output: the program goes on where it was.
    gPrevious[SIGTSTP] = handle(SIGTSTP, onStopSignal, SA_RESTART);
    handle(SIGCONT, onContinueSignal, SA_RESTART);
    handle(SIGXFSZ, SIG_IGN);
    std::atexit(restoreSavedMode);
}

bool byteWaiting(unsigned char& byte) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return poll(&input, 1, 0) == 1 && (input.revents & POLLIN) != 0 &&
           read(STDIN_FILENO, &byte, 1) == 1;
}

// Raw mode from the terminal's present one, which is saved to be put back.
void enterRawMode() {
    termios mode{};
    if (tcgetattr(STDIN_FILENO, &mode) != 0) {
        return;
    }
    if (!gRaw.load()) {
        gSaved = mode;
    }
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
    mode.c_cc[VMIN] = 0;
    mode.c_cc[VTIME] = 0;
    // Marked raw before the switch: a fatal signal in between restores a mode not yet left.
    gRaw.store(true);
    tcsetattr(STDIN_FILENO, TCSANOW, &mode);
}

}  // namespace

Terminal::Terminal() : interactive_(isatty(STDIN_FILENO) == 1) {
    terminal_quit::reset();
    static std::once_flag installed;
    std::call_once(installed, installHandlers);
}

int Terminal::readByte() {
    if (!interactive_ || !inForeground()) {
        return -1;
    }
    // Continued after a stop, the shell may have put its own mode back meanwhile.
    if (gContinued.exchange(false) || !gRaw.load()) {
        enterRawMode();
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

}  // namespace pc
