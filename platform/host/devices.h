// The host's own window and audio output, declared without SDL types: SDL2's in the native build
// (sdl_host.cpp, sdl_audio.cpp); none in the builds that run under node (node/), which run
// headless and silent and so need no SDL2 built for WebAssembly.
#pragma once

#include <memory>
#include <string>

#include "platform/machine/host.h"
#include "platform/machine/settings.h"
#include "platform/sound/audio_device.h"

namespace pc {

// Null, with the reason in `failure`, when no window can be shown (no video subsystem, or only
// a driver without a screen). The window itself opens with the first graphics picture.
std::unique_ptr<Host> makeWindowHost(const Settings& settings, std::string& failure);

// The audio devices the sound kit can play on; null when there are none at all.
std::unique_ptr<AudioOutputs> startAudioOutputs();

}  // namespace pc
