// How a program's run begins and ends on every host, the window's, the terminal's and the page's
// alike.
#pragma once

#include <optional>

#include "platform/machine/machine.h"
#include "platform/machine/settings.h"

namespace pc {

// The run's settings from the environment, or nothing after the one line that refuses them.
std::optional<Settings> settingsForRun();

// Runs `programMain` on `machine` and ends the run: a kit the program left open is closed as the
// program would have closed it (its music fades out), then the machine's run ends. Returns the
// program's status.
int runToEnd(Machine& machine, int (*programMain)());

}  // namespace pc
