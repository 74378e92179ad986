// A program's entry on this host: what a DOS program had around it (the PC, its screen, its
// sound card, the terminal it was started from) built from the settings, for one run.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/machine/host.h"
#include "platform/machine/settings.h"

namespace pc {

// Reads the settings (a bad value prints one line and returns 2), builds the terminal, the host,
// the capture (a folder it cannot write into prints one line and returns 2), the sound kit's
// connection and the machine, runs `programMain` and shuts all of it down (window closed,
// capture finished, terminal restored). Returns the program's status; 1 when it was 0 but the
// capture failed on the way; 3 when it was 0 but the program was asked to quit because nobody
// could press the key it waited for (kUnattendedSeconds); 128 + the signal when SIGTERM or
// SIGHUP asked it to quit; 4 after one line when memory or a thread could not be had.
int runProgram(int (*programMain)());

// A program's main: --version answered (see command_line.h), else runProgram(programMain).
int runProgram(std::string_view program, int argc, char** argv, int (*programMain)());

// The program's name as it was started, for its lines and its window.
const char* programName();

// The window when the settings ask for one and this build can show one, else headless.
std::unique_ptr<Host> makeHost(const Settings& settings);

// The one line on stderr when a window was asked for and none could be shown.
void reportNoWindow(const std::string& reason);

}  // namespace pc
