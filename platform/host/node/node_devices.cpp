// Under node there is no screen and no sound card: the programs run headless and silent there,
// with the terminal and the capture as natively.
#include "platform/host/devices.h"

namespace pc {

std::unique_ptr<Host> makeWindowHost(const Settings& /*settings*/, std::string& failure) {
    failure = "this build has no window";
    return nullptr;
}

std::unique_ptr<AudioOutputs> startAudioOutputs() {
    return nullptr;
}

}  // namespace pc
