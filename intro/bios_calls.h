// The intro's two ways into the video BIOS: interrupt 10h issued directly (reflected by the DPMI
// host), and a real-mode interrupt 10h simulated through DPMI 0300h for the calls that need
// real-mode registers.
#pragma once

#include <cstdint>

#include "platform/machine/dos.h"

namespace intro {

inline void videoInterrupt(std::uint32_t eax, std::uint32_t ebx = 0, std::uint32_t ecx = 0,
                           std::uint32_t edx = 0) {
    pc::Registers registers;
    registers.eax = eax;
    registers.ebx = ebx;
    registers.ecx = ecx;
    registers.edx = edx;
    pc::interrupt10(registers);
}

// Every other register is zero, so SS:SP = 0 and the DPMI host supplies the real-mode stack.
inline pc::VbeRegisters realModeVideoInterrupt(std::uint32_t eax, std::uint32_t ebx,
                                               std::uint32_t ecx, std::uint32_t edx,
                                               std::uint16_t es) {
    pc::VbeRegisters registers;
    registers.eax = eax;
    registers.ebx = ebx;
    registers.ecx = ecx;
    registers.edx = edx;
    registers.es = es;
    pc::dpmiSimulateRealModeInterrupt(0x10, registers);
    return registers;
}

}  // namespace intro
