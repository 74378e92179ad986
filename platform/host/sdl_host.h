// The SDL2 window host, declared without SDL types: only sdl_host.cpp sees SDL.
#pragma once

#include <memory>
#include <string>

#include "platform/machine/host.h"
#include "platform/machine/settings.h"

namespace pc {

// Initialises SDL's video subsystem. Null, with the reason in `failure`, when it fails or only
// a driver without a screen (dummy, offscreen) is there. The window itself opens with the first
// graphics picture.
std::unique_ptr<Host> makeWindowHost(const Settings& settings, std::string& failure);

// The one line on stderr when a window was asked for and none could be shown.
void reportNoWindow(const std::string& reason);

}  // namespace pc
