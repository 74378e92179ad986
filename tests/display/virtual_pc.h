// A headless virtual PC on the virtual clock for one test, with the card and the counter rate
// the test asks for, and the calls a test makes on it besides the program's own.
#pragma once

#include <cstdint>
#include <memory>

#include "dos.h"
#include "host.h"
#include "machine.h"
#include "settings.h"

namespace display::test {

inline pc::Settings virtualSettings(pc::CardProfile card, std::uint64_t counterHz) {
    pc::Settings settings;
    settings.clock = pc::ClockKind::virtual_;
    settings.card = card;
    settings.counterHz = counterHz;
    return settings;
}

class VirtualPc {
  public:
    explicit VirtualPc(pc::CardProfile card = pc::CardProfile::vbe,
                       std::uint64_t counterHz = pc::Settings{}.counterHz)
        : machine(virtualSettings(card, counterHz), pc::makeHeadlessHost(),
                  pc::Machine::TerminalInput::never) {}

    pc::Machine machine;
};

// 4F07h BL = 01h through DPMI 0300h: the scan line the display starts at.
inline std::uint16_t displayStartLine() {
    pc::VbeRegisters registers;
    registers.eax = 0x4F07;
    registers.ebx = 1;
    pc::dpmiSimulateRealModeInterrupt(0x10, registers);
    return static_cast<std::uint16_t>(registers.edx);
}

}  // namespace display::test
