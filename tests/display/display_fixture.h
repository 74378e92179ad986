// The settings of a display test's machine (the card and the counter rate it asks for), and the
// calls a test makes on it besides the program's own.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/machine/dos.h"
#include "platform/machine/settings.h"
#include "tests/support/test_machine.h"

namespace display::test {

inline pc::Settings virtualSettings(pc::CardProfile card = pc::CardProfile::vbe,
                                    std::uint64_t counterHz = pc::Settings{}.counterHz) {
    pc::Settings settings = test_support::virtualSettings(card);
    settings.counterHz = counterHz;
    return settings;
}

// 4F07h BL = 01h through DPMI 0300h: the scan line the display starts at.
inline std::uint16_t displayStartLine() {
    pc::VbeRegisters registers;
    registers.eax = 0x4F07;
    registers.ebx = 1;
    pc::dpmiSimulateRealModeInterrupt(0x10, registers);
    return static_cast<std::uint16_t>(registers.edx);
}

}  // namespace display::test
