/*
 * Reports refused settings on stderr before a run, and shuts sound and machine down after it.
 */
#include "platform/host/program_end.h"

#include <cstdio>
#include <string>

#include "platform/sound/sound_kit.h"

namespace pc {

std::optional<Settings> settingsForRun() {
    std::string error;
    std::optional<Settings> settings = settingsFromEnvironment(error);
    if (!settings) {
        std::fprintf(stderr, "%s\n", error.c_str());
    }
    return settings;
}

int runToEnd(Machine& machine, int (*programMain)()) {
    const int status = programMain();
    // Comes before endRun, so the music fades out while the run still lasts.
    soundClose();
    machine.endRun();
    return status;
}

}  // namespace pc
