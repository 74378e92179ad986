// The quit requests that the terminal's signals (or the Windows console's events) make, shared by
// both terminals: lock-free atomics only, as a signal handler may touch them.
#pragma once

namespace pc::terminal_quit {

// Forgets the requests of an earlier terminal.
void reset();
// Records `signal` as the quit request; false when one came before, after which the caller ends
// the process at once.
bool request(int signal);

}  // namespace pc::terminal_quit
