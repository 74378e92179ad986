// The Windows console as the DOS console's keyboard, and the console's events that end a
// program.
//
// While the console reads, its input is in a mode of our own: no line editing, no echo, but
// processed input kept, so that Ctrl+C still arrives as a console event. Keys are read from the
// console's input records without waiting; a key without a character (a cursor or function key)
// is dropped, as the escape sequences of such keys are on a terminal. Enter gives 13, as DOS.
// The saved mode is put back on every exit path: the destructor and restore(), atexit and a
// second quit event.
//
// Console events (the handler runs on a thread of its own):
//   Ctrl+C, Ctrl+Break          a quit request from the person (as SIGINT); a second one ends
//                               the process at once with status 130, console restored
//   closing the console,        a quit request from outside (as SIGTERM); the program leaves
//   log-off, shut-down          through its own shutdown, which Windows allows a few seconds
//
// Standard output and error are binary, as on the terminal: a line ends in "\n" alone, which the
// console shows as a new line, and what is redirected to a file is the same bytes as elsewhere.
#include "platform/host/terminal.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/host/terminal_quit.h"

namespace pc {
namespace {

std::atomic<bool> gRaw{false};
std::atomic<DWORD> gSaved{0};

HANDLE consoleInput() {
    return GetStdHandle(STD_INPUT_HANDLE);
}

void restoreSavedMode() {
    if (gRaw.exchange(false)) {
        SetConsoleMode(consoleInput(), gSaved.load());
    }
}

BOOL WINAPI onConsoleEvent(DWORD event) {
    const bool person = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
    const int signal = person ? SIGINT : SIGTERM;
    if (!terminal_quit::request(signal)) {
        restoreSavedMode();
        ExitProcess(128 + signal);
    }
    if (!person) {
        // Returning would end the process now: the program's own shutdown ends it instead, or
        // Windows does when its time is up.
        Sleep(INFINITE);
    }
    return TRUE;
}

void installHandlers() {
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    std::atexit(restoreSavedMode);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

Terminal::Terminal() : interactive_(isConsole(consoleInput())) {
    terminal_quit::reset();
    static std::once_flag installed;
    std::call_once(installed, installHandlers);
}

int Terminal::readByte() {
    if (!interactive_) {
        return -1;
    }
    const HANDLE in = consoleInput();
    if (!gRaw.load()) {
        DWORD mode = 0;
        if (GetConsoleMode(in, &mode) == 0) {
            return -1;
        }
        gSaved.store(mode);
        // Marked raw before the switch, as on the terminal.
        gRaw.store(true);
        SetConsoleMode(in, ENABLE_PROCESSED_INPUT);
    }
    for (;;) {
        // The wait without waiting is what has wine's console read its terminal.
        DWORD waiting = 0;
        if (WaitForSingleObject(in, 0) != WAIT_OBJECT_0 ||
            GetNumberOfConsoleInputEvents(in, &waiting) == 0 || waiting == 0) {
            return -1;
        }
        INPUT_RECORD record{};
        DWORD read = 0;
        if (ReadConsoleInputA(in, &record, 1, &read) == 0 || read == 0) {
            return -1;
        }
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
            record.Event.KeyEvent.uChar.AsciiChar != 0) {
            return static_cast<unsigned char>(record.Event.KeyEvent.uChar.AsciiChar);
        }
    }
}

void Terminal::restore() {
    restoreSavedMode();
}

}  // namespace pc
