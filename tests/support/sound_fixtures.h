// What the sound tests share: a virtual PC on the virtual clock, and the generated module.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine/machine.h"
#include "platform/sound/private/module_player.h"
#include "tests/support/reference_music.h"
#include "tests/support/test_machine.h"

namespace soundtest {

// A headless PC on the virtual clock at 70 frames a second, capturing to `captureFolder` if set.
std::unique_ptr<test_support::TestMachine> virtualMachine(const std::string& captureFolder = "");
// A headless PC on the real clock, capturing to `captureFolder` if set.
std::unique_ptr<test_support::TestMachine> realMachine(pc::AudioKind audio,
                                                       const std::string& captureFolder = "");
// Frame boundaries until `seconds` of virtual time have passed since the machine started.
void runFramesUntil(pc::Machine& machine, double seconds);

// build/data/mordune.xm when the data has been generated.
std::optional<std::vector<std::uint8_t>> realModule();

}  // namespace soundtest
