// A program's entry on the page: the same machine as natively, with the page's canvas, keyboard
// and AudioWorklet in place of the window, the terminal and SDL's audio. The page sets the
// DEMO_* settings from its address and shows what the program prints in its terminal.
#include <optional>

#include "platform/host/program_end.h"
#include "platform/host/program_runner.h"
#include "platform/host/web/page_keys.h"
#include "platform/host/web/web_audio.h"
#include "platform/host/web/web_host.h"
#include "platform/machine/machine.h"
#include "platform/sound/sound_connection.h"

namespace pc {

int runProgram(int (*programMain)()) {
    const std::optional<Settings> settings = settingsForRun();
    if (!settings) {
        return 2;
    }
    PageKeys keys;
    const SoundConnectionScope sound(
        {.startOutputs = [] { return std::make_unique<WebAudio>(); }, .consoleAnswers = true});
    Machine machine(*settings, std::make_unique<WebHost>(), {.keys = {&keys}});
    return runToEnd(machine, programMain);
}

}  // namespace pc
