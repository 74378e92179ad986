// Host selection: a window when the settings ask for one and one can be shown, else headless.
#include "host.h"
#include "sdl_host.h"

namespace pc {

std::unique_ptr<Host> makeHost(const Settings& settings) {
    if (settings.display == DisplayKind::window) {
        std::string failure;
        if (std::unique_ptr<Host> window = makeWindowHost(settings, failure)) {
            return window;
        }
        reportNoWindow(failure);
    }
    return makeHeadlessHost();
}

}  // namespace pc
