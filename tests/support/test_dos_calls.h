// The calls a DOS program makes, as a test makes them on its TestMachine, and the naming of
// parameterised cases.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine/clock.h"
#include "platform/machine/dos.h"
#include "platform/machine/machine.h"
#include "tests/support/case_name.h"

namespace pc {

constexpr std::int64_t kSecond = 1'000'000'000;

// Platform time since power-on, in nanoseconds.
inline std::int64_t now() {
    Clock& clock = Machine::current().clock();
    return clock.base().toNanoseconds(clock.now());
}

using test_support::caseName;

// A real-mode int 10h through DPMI 0300h, as the programs make their VBE calls.
inline VbeRegisters realModeVideo(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
                                  std::uint16_t dx = 0, std::uint16_t es = 0) {
    VbeRegisters registers;
    registers.eax = ax;
    registers.ebx = bx;
    registers.ecx = cx;
    registers.edx = dx;
    registers.es = es;
    EXPECT_TRUE(dpmiSimulateRealModeInterrupt(0x10, registers));
    return registers;
}

// Interrupt 10h issued directly from protected mode.
inline Registers video(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
                       std::uint16_t dx = 0) {
    Registers registers;
    registers.eax = ax;
    registers.ebx = bx;
    registers.ecx = cx;
    registers.edx = dx;
    interrupt10(registers);
    return registers;
}

inline std::uint16_t read16(std::uint32_t address) {
    const std::uint8_t* at = flatPointer(address, 2);
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

inline std::uint32_t read32(std::uint32_t address) {
    return read16(address) | static_cast<std::uint32_t>(read16(address + 2)) << 16;
}

// A real-mode far pointer (offset low, segment high) as a flat address.
inline std::uint32_t flatOfFarPointer(std::uint32_t farPointer) {
    return (farPointer >> 16) * 16 + (farPointer & 0xFFFF);
}

// A conventional-memory block of `bytes`, as the programs take one for a VBE buffer.
inline DosMemoryBlock dosBlock(std::uint32_t bytes) {
    DosMemoryBlock block;
    EXPECT_TRUE(dpmiAllocateDosMemory(static_cast<std::uint16_t>((bytes + 15) / 16), block));
    return block;
}

}  // namespace pc
