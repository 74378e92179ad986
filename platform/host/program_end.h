// How a program's run ends on every host, the window's, the terminal's and the page's alike.
#pragma once

#include "platform/machine/machine.h"

namespace pc {

// Runs `programMain` on `machine` and ends the run: a kit the program left open is closed as the
// program would have closed it (its music fades out), then the machine's run ends. Returns the
// program's status.
int runToEnd(Machine& machine, int (*programMain)());

}  // namespace pc
