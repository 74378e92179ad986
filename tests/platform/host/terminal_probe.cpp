// A small program for the terminal test, run on a pseudo-terminal:
//   console   a DOS program of one call: reads a key without echo (int 21h 08h), prints it
//   stubborn  reads the terminal and never looks at Ctrl+C, so that only a second one ends it
//   abort     reads the terminal until an 'x' arrives, then aborts
//   pipe      reads the terminal until an 'x' arrives, then writes into a pipe nobody reads
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/program_runner.h"
#include "platform/host/terminal.h"
#include "platform/machine/dos.h"

namespace {

int readOneKey() {
    const std::uint8_t key = pc::dosReadKey();
    std::printf("key %d\n", key);
    return 0;
}

void writeIntoABrokenPipe() {
    int ends[2];
    if (pipe(ends) == 0) {
        close(ends[0]);
        [[maybe_unused]] const ssize_t wrote = write(ends[1], "x", 1);  // SIGPIPE
    }
}

[[noreturn]] void readUntil(int stopByte, void (*then)()) {
    pc::Terminal terminal;
    while (true) {
        if (terminal.readByte() == stopByte) {
            then();
            std::abort();
        }
        usleep(5000);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "console") == 0) {
        return pc::runProgram(readOneKey);
    }
    if (std::strcmp(mode, "stubborn") == 0) {
        readUntil(-2, std::abort);  // never
    }
    if (std::strcmp(mode, "abort") == 0) {
        readUntil('x', std::abort);
    }
    if (std::strcmp(mode, "pipe") == 0) {
        readUntil('x', writeIntoABrokenPipe);
    }
    std::fprintf(stderr, "usage: terminal_probe console|stubborn|abort|pipe\n");
    return 2;
}
