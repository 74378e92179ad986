#include "platform/host/program_end.h"

#include "platform/sound/sound_kit.h"

namespace pc {

int runToEnd(Machine& machine, int (*programMain)()) {
    const int status = programMain();
    soundClose();
    machine.endRun();
    return status;
}

}  // namespace pc
