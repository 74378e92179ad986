// What a 32-bit DOS program of this project calls where it would have called the DOS extender's
// DPMI host, the BIOS, an I/O port or the processor. Every call goes to the current virtual PC
// (pc::Machine). Flat 32-bit addresses are plain uint32_t values, as the extender gives them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pc {

// The DPMI real-mode call structure (50 bytes), through which real-mode interrupts that pass a
// buffer are simulated (DPMI 0300h).
#pragma pack(push, 1)
struct VbeRegisters {
    std::uint32_t edi = 0;
    std::uint32_t esi = 0;
    std::uint32_t ebp = 0;
    std::uint32_t reserved = 0;
    std::uint32_t ebx = 0;
    std::uint32_t edx = 0;
    std::uint32_t ecx = 0;
    std::uint32_t eax = 0;
    std::uint16_t flags = 0;
    std::uint16_t es = 0;
    std::uint16_t ds = 0;
    std::uint16_t fs = 0;
    std::uint16_t gs = 0;
    std::uint16_t ip = 0;
    std::uint16_t cs = 0;
    std::uint16_t sp = 0;
    std::uint16_t ss = 0;
};
#pragma pack(pop)
static_assert(sizeof(VbeRegisters) == 50);

// Registers of an interrupt issued directly from protected mode (int386 style).
struct Registers {
    std::uint32_t eax = 0;
    std::uint32_t ebx = 0;
    std::uint32_t ecx = 0;
    std::uint32_t edx = 0;
    std::uint32_t esi = 0;
    std::uint32_t edi = 0;
    bool carry = false;
};

// A block of conventional memory: real-mode segment and protected-mode selector.
struct DosMemoryBlock {
    std::uint16_t segment = 0;
    std::uint16_t selector = 0;
};

// --- Memory --------------------------------------------------------------------------------
// The host pointer behind the flat range [address, address + length). A range that is not
// mapped (or crosses a region's end) is a general protection fault: the PC stops the program
// with a message naming the address.
std::uint8_t* flatPointer(std::uint32_t address, std::size_t length);

// --- DPMI ----------------------------------------------------------------------------------
// 0100h: allocate `paragraphs` x 16 bytes of conventional memory. False (carry set) when no
// block that large is free.
bool dpmiAllocateDosMemory(std::uint16_t paragraphs, DosMemoryBlock& block);
// 0101h: free the block with this selector. False for an unknown selector.
bool dpmiFreeDosMemory(std::uint16_t selector);
// 0300h: simulate real-mode interrupt `interruptNumber` (BL) with BH = 0, CX = 0 (no stack words
// copied). SS:SP of 0 means the host supplies the stack. False when the call itself failed.
bool dpmiSimulateRealModeInterrupt(std::uint8_t interruptNumber, VbeRegisters& registers);
// 0800h: map `size` bytes at physical address `physical`; the linear address comes back.
bool dpmiMapPhysicalAddress(std::uint32_t physical, std::uint32_t size, std::uint32_t& linear);

// --- BIOS ----------------------------------------------------------------------------------
// Interrupt 10h issued directly from protected mode, reflected to the video BIOS.
void interrupt10(Registers& registers);

// --- Ports and processor ---------------------------------------------------------------------
std::uint8_t inPort(std::uint16_t port);
void outPort(std::uint16_t port, std::uint8_t value);
// HLT: waits for the next unmasked hardware interrupt (with only the timer unmasked, the next
// tick of the interval timer).
void halt();
// RDTSC.
std::uint64_t readTimeStampCounter();

// --- DOS console (int 21h) ----------------------------------------------------------------------
void dosPrint(std::string_view text);
// Function 0Bh: is a key waiting? Also the frame boundary of programs that poll the console.
bool dosKeyWaiting();
// Function 08h: read one character without echo, waiting for it.
std::uint8_t dosReadKey();

}  // namespace pc
