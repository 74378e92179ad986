// The host without a screen: pictures go nowhere (the capture, if any, takes its frames from the
// machine) and no keys arrive but the terminal's and the scripted ones.
#pragma once

#include <memory>

#include "platform/machine/host.h"

namespace pc {

std::unique_ptr<Host> makeHeadlessHost();

}  // namespace pc
