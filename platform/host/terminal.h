// The terminal the program was started from, as the DOS console's keyboard, and the signals that
// end a program. Raw mode is entered only while the console reads and is restored on every exit
// path: normal exit, a quit signal (SIGINT, SIGTERM, SIGHUP), and every signal whose default
// action ends the process (SIGQUIT, SIGPIPE, SIGUSR1, SIGALRM, SIGSEGV, SIGABRT, ...). Ctrl+Z
// gives the terminal back while the job is stopped; continued in the foreground, it is raw again.
// On Windows (windows/terminal.cpp) it is the console, and its events are the quit requests.
#pragma once

#include <atomic>

#include "platform/machine/key_source.h"

namespace pc {

class Terminal final : public KeySource {
  public:
    Terminal();            // installs the signal handlers
    ~Terminal() override;  // restores the terminal
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // The bytes typed since the last poll, and Ctrl+C as a quit request.
    void poll(InputSink& input, std::int64_t nowNanoseconds) override;
    bool personCanType() const override { return interactive_; }
    void release() override { restore(); }

    // Standard input is a terminal (keys can be typed there).
    bool interactive() const { return interactive_; }
    // One byte typed at the terminal, or -1 when none is waiting. Enters raw mode on first use.
    int readByte();
    void restore();

    // Set by the first quit signal (SIGINT, SIGTERM or SIGHUP); a second one ends the process at
    // once with status 128 + its number, terminal restored.
    static std::atomic<bool>& interruptRequested();
    // The first quit signal since the terminal was made, or 0.
    static int quitSignal();

  private:
    int afterEscape();

    bool interactive_ = false;
    int pending_ = -1;  // a byte read ahead while telling Esc from a key's escape sequence
};

}  // namespace pc
